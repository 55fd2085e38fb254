// What only QELMAR_U's build of the model knows: the switch value "Enable_JALocale" and the
// binding ids of "BindingEdge_MFP". (model_tests checks the other builds answer 0 for both.)
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "win/platform_control.h"

namespace {

class UiBuildTest : public model_test::ModelTest {};

TEST_F(UiBuildTest, JapaneseLocaleTurnsSmoothingOn)
{
    const char* source = "entry \"FeatureSetting\" pairs { \"Smoothing\" = \"Enable_JALocale\" }\n";
    platform::SetUserLocale(0x0411);  // ja-JP: country code 81
    ModelRecord* japan = Build(source);
    ASSERT_NE(japan, nullptr);
    EXPECT_EQ(+japan->Smoothing, 1);
    platform::SetUserLocale(0x0409);
    ModelRecord* us = Build(source);
    ASSERT_NE(us, nullptr);
    EXPECT_EQ(+us->Smoothing, 0);
}

TEST_F(UiBuildTest, BindingEdgeMfpItemsGetBindingPositionIds)
{
    ModelRecord* model = Build(R"(entry "BindingEdge_MFP" text {
  item "AutoBinding" "Auto" item "leftbinding" "Left" item "RightBinding" "Right" item "topbinding" "Top" item "Other" "?" })");
    ASSERT_NE(model, nullptr);
    const LONG ids[] = {14, 15, 16, 17, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(+model->BindingEdge_MFPTable[i].id, ids[i]) << model->BindingEdge_MFPTable[i].key;
}

TEST_F(UiBuildTest, DriverDataBuildsTheSameModel)
{
    ModelRecord* model = BuildFromDriverData();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(+model->FixSecurePrint, 2);
    EXPECT_GT(Mdl_CountItems(model->BindingEdge_MFPTable), 0);
    for (int i = 0; model->BindingEdge_MFPTable[i].key[0]; ++i)
        EXPECT_GE(+model->BindingEdge_MFPTable[i].id, 14) << model->BindingEdge_MFPTable[i].key;
}

}  // namespace
