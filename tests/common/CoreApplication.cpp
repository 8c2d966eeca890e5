// A QCoreApplication for the tests of this process (QtDBus, Qt's event loop).

#include <QCoreApplication>

#include "tests/common/ApplicationEnvironment.h"

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new testenv::ApplicationEnvironment<QCoreApplication>);

}  // namespace
