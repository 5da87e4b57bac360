#include "app/Application.h"

#include <gtest/gtest.h>

// The tests run inside the program's own application object, so exceptions
// that leave event handlers reach the error box as they do for the user.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tavrinel::TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
