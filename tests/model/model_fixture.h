// Test support for the model: builds a model from a description source held in the test (compiled
// with the data compiler into the sandbox) or from the driver directory's QELMAR_D.XPD, and frees
// what it built at the end of the test.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "model.h"
#include "xpd_test_files.h"

namespace model_test {

// A field of the packed model record by its offset (FIELD(name)).
#define FIELD(name) offsetof(ModelRecord, name)
inline LONG Int(const ModelRecord* model, size_t offset)
{
    LONG value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(model) + offset, sizeof(value));
    return value;
}

// A field of any width, sign-extended: F(name) names it in a table of cases.
struct FieldRef {
    const char* name;
    size_t offset;
    size_t size;
};
#define F(name)                                                                                                        \
    model_test::FieldRef { #name, offsetof(ModelRecord, name), sizeof(ModelRecord::name) }
inline LONG Value(const ModelRecord* model, const FieldRef& field)
{
    const BYTE* at = reinterpret_cast<const BYTE*>(model) + field.offset;
    if (field.size == 1) return at[0];
    if (field.size == 2) {
        SHORT value = 0;
        std::memcpy(&value, at, 2);
        return value;
    }
    return Int(model, field.offset);
}

std::string Narrow(const WCHAR* text);

class ModelTest : public xpd_test::XpdTest {
protected:
    void TearDown() override;
    // Compiles "layout description" + `source` and opens it; closed at the end of the test.
    XpdFile* OpenSource(const std::string& source);
    // ... and builds a model from it (freed at the end of the test).
    ModelRecord* Build(const std::string& source);
    // The driver directory's QELMAR_D.XPD.
    XpdFile* OpenDriverData();
    ModelRecord* BuildFromDriverData();
    ModelRecord* Keep(ModelRecord* model);
    // Makes a built model the library's model (g_modelRecord), freed with Mdl_FreeModel.
    ModelRecord* UseAsLibraryModel(ModelRecord* model);

private:
    std::vector<XpdFile*> files_;
    std::vector<ModelRecord*> models_;
    int sources_ = 0;
};

}  // namespace model_test
