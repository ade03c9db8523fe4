// What a later start hands to the open window, the activation token with the files.
#include "one_window.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ulvex {
namespace {

// Blanks, an empty file name and a newline inside a name must all survive encoding and decoding
// unchanged.
TEST(OpenRequest, ReadsBackWhatWasSent) {
    const OpenRequest sent{.workingFolder = "/home/a b",
                           .activationToken = "kwin-1234_TIME5678",
                           .files = {"one.mp3", "", "/x/two\n.wav"}};
    const OpenRequest read = decodeOpenRequest(encodeOpenRequest(sent));
    ASSERT_EQ(read.state, OpenRequest::State::complete);
    EXPECT_EQ(read.workingFolder, sent.workingFolder);
    EXPECT_EQ(read.activationToken, sent.activationToken);
    EXPECT_EQ(read.files, sent.files);

    // Encoding a folder alone still decodes as complete, with an empty token and no files.
    const OpenRequest noToken = decodeOpenRequest(encodeOpenRequest({.workingFolder = "/w"}));
    ASSERT_EQ(noToken.state, OpenRequest::State::complete);
    EXPECT_EQ(noToken.activationToken, "");
    EXPECT_TRUE(noToken.files.empty());
    // A request with the folder alone is an older converter's: refused, not taken for a token.
    EXPECT_EQ(decodeOpenRequest(QByteArray("ULVEX-OPEN 3\n/w\0", 16)).state, OpenRequest::State::malformed);
}

// The Wayland token wins over the X11 startup id; with neither set the result is "", and both
// variables end unset.
TEST(StartActivationToken, WaylandsTokenFirstThenX11sStartupId) {
    qputenv("XDG_ACTIVATION_TOKEN", "wayland-token");
    qputenv("DESKTOP_STARTUP_ID", "x11-id_TIME42");
    EXPECT_EQ(startActivationToken(), "wayland-token");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(startActivationToken(), "x11-id_TIME42");
    qunsetenv("DESKTOP_STARTUP_ID");
    EXPECT_EQ(startActivationToken(), "");
}

TEST(OneWindow, TheTokenTravelsWithTheFilesToTheOpenWindow) {
    QTemporaryDir runtime;
    // The socket goes under a fresh runtime folder, so this run cannot meet another open window.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    OneWindow first;
    ASSERT_FALSE(first.socketPath().isEmpty());
    std::vector<std::string> files;
    std::string folder;
    std::string token;
    first.listen([&](const std::vector<std::string>& f, const std::string& w, const std::string& t) {
        files = f;
        folder = w;
        token = t;
    });

    std::atomic<bool> done = false;
    bool handedOver = false;
    // handOver runs on another thread while qWaitFor keeps this thread's event loop turning for
    // the first window's listener, for up to 20 s.
    std::thread second([&] {
        OneWindow later;
        handedOver = later.handOver({"a.mp3", "b.wav"}, "/music", "activation-token-1");
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    second.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(files, (std::vector<std::string>{"a.mp3", "b.wav"}));
    EXPECT_EQ(folder, "/music");
    EXPECT_EQ(token, "activation-token-1");
}

}  // namespace
}  // namespace ulvex

int main(int argc, char** argv) {
    // A QCoreApplication must exist before the tests, for the event loop that qWaitFor and the
    // socket use.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
