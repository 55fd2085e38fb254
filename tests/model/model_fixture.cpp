/*
 * Builds model records from compiled test sources or from the installed driver data, and remembers
 * what has to be released. OpenSource and OpenDriverData record files, Keep records models, and
 * TearDown releases both and resets the library's shared tables. A record passed to
 * UseAsLibraryModel changes owner and is freed through g_modelRecord.
 */
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "win/wstr.h"

namespace model_test {

std::string Narrow(const WCHAR* text) { return wstr::ToUtf8(wstr::View(text)); }

void ModelTest::TearDown()
{
    for (ModelRecord* model : models_) Mdl_FreeModelRecordTables(model);
    for (XpdFile* file : files_) Xpd_Close(file);
    Mdl_FreeModel();
    Mdl_ResetAllInTrayTable();
    Mdl_ResetDefaultDevOption();
    Mdl_ResetWeightUnitTexts();
    XpdTest::TearDown();
}

XpdFile* ModelTest::OpenSource(const std::string& source)
{
    // The counter gives each source its own file name, so a second one does not overwrite a file
    // still open.
    std::u16string path = CompileToFile("MODEL" + std::to_string(++sources_) + ".XPD", "layout description\n" + source);
    XpdFile* file = Open(path);
    if (file) files_.push_back(file);
    return file;
}

ModelRecord* ModelTest::Keep(ModelRecord* model)
{
    EXPECT_NE(model, nullptr);
    if (model) models_.push_back(model);
    return model;
}

ModelRecord* ModelTest::UseAsLibraryModel(ModelRecord* model)
{
    // Left in the list, the record would be freed twice in TearDown.
    std::erase(models_, model);
    Mdl_FreeModel();
    g_modelRecord = model;
    return model;
}

ModelRecord* ModelTest::Build(const std::string& source)
{
    XpdFile* file = OpenSource(source);
    return file ? Keep(Xpd_ReadModelRecord(file)) : nullptr;
}

XpdFile* ModelTest::OpenDriverData()
{
    XpdFile* file = Open(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_D.XPD");
    if (file) files_.push_back(file);
    return file;
}

ModelRecord* ModelTest::BuildFromDriverData()
{
    XpdFile* file = OpenDriverData();
    return file ? Keep(Xpd_ReadModelRecord(file)) : nullptr;
}

}  // namespace model_test
