// Test fixture for the PJL of a job: an installed printer of one of the four models with its
// model data and key file, and a RenderPdev of the test's own whose output buffer is large
// enough to keep everything written, so a test reads back exactly the bytes of its lines.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "key_store.h"
#include "pjl/pjl.h"
#include "render_fixture.h"

class PjlTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Install(Options());
        ASSERT_TRUE(
            Auth_UseCipherKeyFile((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_K.DAT").c_str()));
        pdev_ = std::make_unique<RenderPdev>();
        const std::vector<BYTE> devmode = DevMode(Options());
        std::memcpy(&pdev_->block, devmode.data(), std::min(devmode.size(), offsetof(DModeBlock, devDMode)));
        pdev_->block.devDMode.devOption = *Mdl_DefaultDevOption();
        pdev_->currentBlock = &pdev_->block;
        pdev_->printer = printer_;
        output_.assign(1 << 16, 0);
        pdev_->outputBuffer = output_.data();
        pdev_->outputCapacity = static_cast<DWORD>(output_.size());
    }

    void TearDown() override
    {
        Rnd_FreeCommandTemplates(pdev_.get());
        Auth_ForgetCipherKeys();
        Rnd_ResetPjlEncryption();
        RenderTest::TearDown();
    }

    OEMDEV& Oem() { return pdev_->block.oem; }

    // The bytes written since the last call.
    std::string Written()
    {
        std::string text(reinterpret_cast<const char*>(output_.data()), pdev_->outputWaiting);
        pdev_->outputWaiting = 0;
        return text;
    }

    // Expands one line and returns what it wrote; `result` gets the expansion's result.
    std::string Expand(const std::string& line, int* result = nullptr)
    {
        const int r = Rnd_ExpandTemplateLine(pdev_.get(), line.c_str());
        if (result) *result = r;
        return Written();
    }

    void SetDocumentName(std::u16string_view name)
    {
        std::memset(pdev_->documentName, 0, sizeof pdev_->documentName);
        std::memcpy(pdev_->documentName, name.data(), std::min(name.size(), size_t{259}) * sizeof(WCHAR));
    }

    // Stores a password in its stored form into a field of the document settings.
    template <size_t N>
    void StorePassword(BYTE (&field)[N], SHORT& length, const char* text)
    {
        char buffer[N] = {};
        std::strncpy(buffer, text, N - 1);
        length = static_cast<SHORT>(Auth_EncryptPassword(printer_, buffer, N));
        std::memcpy(field, buffer, N);
    }

    // A "PJL_StartCommand" list built in memory: templates with their named lines.
    struct TemplateSpec {
        const char* name;
        std::vector<std::pair<const char*, const char*>> lines;
    };
    void UseHeaderTemplates(std::initializer_list<TemplateSpec> specs)
    {
        auto* list = static_cast<CommandTemplate*>(GlobalAlloc(GPTR, (specs.size() + 1) * sizeof(CommandTemplate)));
        size_t i = 0;
        for (const TemplateSpec& spec : specs) {
            std::strncpy(list[i].name, spec.name, 31);
            auto* lines = static_cast<TemplateLine*>(GlobalAlloc(GPTR, (spec.lines.size() + 1) * sizeof(TemplateLine)));
            for (size_t l = 0; l < spec.lines.size(); ++l) {
                std::strncpy(lines[l].name, spec.lines[l].first, 31);
                std::strncpy(lines[l].text, spec.lines[l].second, sizeof lines[l].text - 1);
            }
            list[i++].lines = lines;
        }
        Rnd_FreeTemplateSection(static_cast<CommandTemplate*>(pdev_->pjlStartTemplates));
        pdev_->pjlStartTemplates = list;
    }

    std::string Header()
    {
        Rnd_WriteJobHeader(pdev_.get());
        return Written();
    }

    std::unique_ptr<RenderPdev> pdev_;
    std::vector<BYTE> output_;
};
