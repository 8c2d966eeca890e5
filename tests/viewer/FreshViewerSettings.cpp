// Each test meets the viewer as at its first start: what an earlier test of the same process
// left in the viewer's settings is gone.

#include <gtest/gtest.h>

#include <QFile>

#include "viewer/ViewerSettings.h"

namespace {

class FreshViewerSettings : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        QFile::remove(ViewerSettings::filePath());
    }
};

[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshViewerSettings);
    return true;
}();

}  // namespace
