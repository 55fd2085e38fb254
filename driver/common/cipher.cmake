# Cipher primitives (SHA-256, AES, DES), their key tables read from the driver's key file, and
# password encryption; compiled into QELMAR_U, QELMAR_C and QELMAR_X, each with its own copy.
add_library(common_cipher STATIC
  common/cipher/aes.cpp
  common/cipher/cipher_keys.cpp
  common/cipher/des.cpp
  common/cipher/key_file.cpp
  common/cipher/key_store.cpp
  common/cipher/keyed_cipher.cpp
  common/cipher/password.cpp
  common/cipher/printer_key.cpp
  common/cipher/secret.cpp
  common/cipher/sha256.cpp
  common/cipher/ui_encryption_data.cpp
)
target_include_directories(common_cipher PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/common/cipher)
target_link_libraries(common_cipher PUBLIC winplat common_xpd PRIVATE drivercommon)
set_target_properties(common_cipher PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)

# The key file: a readable source in the repository, installed beside the libraries readable by
# its owner only, as the key material it is.
set(QELMAR_CIPHER_KEY_SOURCE ${PROJECT_SOURCE_DIR}/data/keys/cipher_keys.txt)
set(QELMAR_CIPHER_KEY_FILE ${QELMAR_DRIVER_DIR}/QELMAR_K.DAT)
add_custom_command(
  OUTPUT ${QELMAR_CIPHER_KEY_FILE}
  COMMAND install -m 0600 ${QELMAR_CIPHER_KEY_SOURCE} ${QELMAR_CIPHER_KEY_FILE}
  DEPENDS ${QELMAR_CIPHER_KEY_SOURCE}
  COMMENT "Installing the cipher key file QELMAR_K.DAT"
  VERBATIM)
add_custom_target(common_cipher_keys DEPENDS ${QELMAR_CIPHER_KEY_FILE})
add_dependencies(common_cipher common_cipher_keys)
