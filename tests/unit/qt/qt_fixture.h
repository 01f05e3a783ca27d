// A control sited on a Qt form, with a scripted engine and sound system.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>
#include <cstdlib>
#include <memory>

#include "fake_engine.h"
#include "hosts/qt/control_site.h"
#include "platform/multimedia/fake_mixer.h"
#include "player_fixture.h"

namespace tunebrix::testing_support {

// The logical density the screen must have in this run: the run at 120 DPI
// configures the offscreen screen and says so here.
inline int ExpectedScreenDpi() {
    const char* dpi = std::getenv("TUNEBRIX_TEST_SCREEN_DPI");
    return dpi != nullptr ? std::atoi(dpi) : 96;
}

class QtSiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), ExpectedScreenDpi());
    }
    std::unique_ptr<qt::ControlSite> MakeSite(std::filesystem::path settings = {}) {
        auto site = std::make_unique<qt::ControlSite>(
            &form, std::move(settings), PlayerServices{nullptr, &engine, nullptr, &multimedia});
        site->player().connection_point().Advise(sink);
        return site;
    }

    ScopedSystemDirectory system_directory;
    QWidget form;
    FakeEngine engine;
    multimedia::FakeMixer mixer;
    multimedia::Multimedia multimedia{mixer};
    RecordingSink sink;
};

}  // namespace tunebrix::testing_support
