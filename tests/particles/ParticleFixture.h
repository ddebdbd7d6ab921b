#pragma once
// A clean particle state for each test: empty type and system tables, a
// fixed random seed, the older object model (no room layers), and the
// console lines and error reports collected instead of shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/CollectingConsole.h"
#include "common/ErrorsReturn.h"
#include "runner/core/Console.h"
#include "runner/core/Random.h"
#include "runner/data/GameHeader.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"
#include "runner/particles/Particles.h"
#include "runner/run/Step.h"

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Particle_ResetTables();
        Random_Seed(0);
        savedMain_ = MainConsole;
        savedOutput_ = OutputConsole;
        MainConsole = &console_;
        OutputConsole = &console_;
        savedModel_ = GameHeader.newObjectModel;
        GameHeader.newObjectModel = false;
    }

    void TearDown() override
    {
        Particle_ResetTables();
        Step_ClearPendingLists();
        MainConsole = savedMain_;
        OutputConsole = savedOutput_;
        GameHeader.newObjectModel = savedModel_;
    }

    // Console lines that contain `text`.
    int Lines(const std::string& text) const
    {
        return int(std::count_if(console_.lines.begin(), console_.lines.end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    // The particle records of a system, the living only.
    static const CParticle& At(int32_t system, int32_t i) { return ParticleSystem_Get(system)->particles[size_t(i)]; }

    CollectingConsole console_;
    ErrorsReturn errors_;
    tagIConsole* savedMain_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
    bool savedModel_ = false;
};
