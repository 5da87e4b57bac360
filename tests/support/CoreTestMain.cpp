#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests below the window run inside Qt's core application object only: like
// the programs they test, they link neither Qt Gui nor Qt Widgets.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
