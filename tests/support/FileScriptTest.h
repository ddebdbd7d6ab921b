#pragma once
// The file and buffer built-ins as compiled scripts call them: every group
// registered by the real start-up's registrars, found by name and called
// through the dispatcher, inside a fresh game folder and save area (see
// SandboxFixture.h). Fatal and non-fatal reports return to the caller and
// are kept with their kind.

#include "DsScriptTest.h"
#include "SandboxFixture.h"
#include "runner/startup/Startup.h"
#include "runner/support/BufferManager.h"

class FileScriptTest : public DsScriptTest, public SandboxFolders {
public:
    void SetUp() override
    {
        DsScriptTest::SetUp();
        Function_ClearTable();
        InitKWLFunctions();
        Enter();
    }

    void TearDown() override
    {
        Leave();
        Buffer_FreeAll();
        DsScriptTest::TearDown();
    }
};
