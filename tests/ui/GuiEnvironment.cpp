// A QApplication for the tests of this process (fonts, pixmaps, widgets).

#include <QApplication>

#include "tests/common/ApplicationEnvironment.h"

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new testenv::ApplicationEnvironment<QApplication>);

}  // namespace
