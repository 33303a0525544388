// Versions, version texts, Ed25519 signatures and verified downloads against
// a local HTTP server.

#include "net_test_support.h"

#include "platform/net/download.h"
#include "platform/net/http.h"
#include "platform/net/signature.h"
#include "platform/net/version.h"
#include "tests/support/counted_heap.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform::net;

// Checks the update path from the bottom up: reading and comparing versions, parsing the version
// text, verifying Ed25519 signatures, then whole downloads. The signature fixture makes two key
// pairs and a signed file, and the download fixture builds on it with a local server and a
// separate target folder. A download test puts a body and its signature on the server, runs the
// request to its end, and looks at the target, the partial file and the server's request log. Keys
// and signatures come from the openssl tool and the server from python3, so both must be
// installed.
TEST(Version, ParsingStopsAtTheFirstPartThatIsNotANumber)
{
    struct Case {
        const char* text;
        TVersionNumber v;
    };
    // Parts after the stop stay zero even when they are numbers: in 2.1.x.4 the 4 is lost, and the
    // empty part of 7..3.1 ends it after the 7. Outer spaces are skipped and a fifth part is
    // ignored.
    const Case cases[] = {
        {"3.0.6.120", {3, 0, 6, 120}}, {"2.1", {2, 1, 0, 0}},   {"2.1.x.4", {2, 1, 0, 0}},
        {"", {0, 0, 0, 0}},            {"7..3.1", {7, 0, 0, 0}}, {" 1.2.3.4.5 ", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseVersion(QString::fromLatin1(c.text)), c.v);
    }
    EXPECT_EQ(versionText({3, 0, 6, 120}), QStringLiteral("3.0.6.120"));
}

TEST(Version, NewerComparesMajorMinorReleaseBuildInOrder)
{
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"3.0.6.120", "3.0.5.120", true},  // a release counts, not only major and build
        {"2.9.9.121", "3.0.5.120", false}, // a higher build under a lower major is older
        {"3.0.5.120", "3.0.5.120", false}, {"3.1.0.0", "3.0.9.999", true},
        {"3.0.5.121", "3.0.5.120", true},  {"0.0.0.0", "1.0.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(isNewer(ParseVersion(QString::fromLatin1(c.a)), ParseVersion(QString::fromLatin1(c.b))), c.newer);
    }
}

TEST(Version, VersionTextsAndTheAutoFlag)
{
    // Names match whatever their case, and spaces round the equals sign and the carriage return
    // are dropped from the values.
    const QByteArray text = "latestversion=3.0.6.120\r\nUpdateURL = http://h/a/setup\r\nDateUpdate=10/07/2021\r\n"
                            "ProductVersion=BRELKO 2019\r\n";
    const VersionInfo info = parseVersionInfo(text);
    EXPECT_EQ(info.latest, (TVersionNumber{3, 0, 6, 120}));
    EXPECT_EQ(info.updateUrl, QStringLiteral("http://h/a/setup"));
    EXPECT_EQ(info.date, QStringLiteral("10/07/2021"));
    EXPECT_EQ(info.product, QStringLiteral("BRELKO 2019"));
    EXPECT_FALSE(info.autoInstall);
    for (const char* value : {"true", "TRUE", "True"})
        EXPECT_TRUE(parseVersionInfo(QByteArray("Auto=") + value).autoInstall) << value;
    // The word true, in any case, is what switches automatic installation on. Other values, a
    // missing line included, leave it off.
    for (const char* value : {"1", "yes", "", "truex"})
        EXPECT_FALSE(parseVersionInfo(QByteArray("Auto=") + value).autoInstall) << value;
    EXPECT_EQ(parseVersionInfo("Auto=TRUE").latest, TVersionNumber{});
    // The name is what follows the last slash. A text with no slash gives an empty name, so a
    // caller must be ready for that.
    EXPECT_EQ(FileNameFromUrl(QStringLiteral("http://h/u/brelko2019_setup")), QStringLiteral("brelko2019_setup"));
    EXPECT_EQ(FileNameFromUrl(QStringLiteral("setup")), QString());
    // Both sides bring a slash and the result keeps one.
    EXPECT_EQ(joinUrl(QStringLiteral("http://h:1/"), QStringLiteral("/versioncheck/x")), QStringLiteral("http://h:1/versioncheck/x"));
}

// A version text flooded with empty lines, or with a version of a million
// parts on one line (what a wrong or hostile server might send), is looked
// through once decoded, not as a list of its lines for each value nor of
// the version's parts.
TEST(VersionCheck, AFloodedVersionTextIsReadInPlace)
{
    struct Case {
        const char* what;
        QByteArray text;
        TVersionNumber latest;
    };
    // Each pass adds two bytes, so this version line is about 2 MB long, close to the size of the
    // text with two million empty lines.
    QByteArray parts = "LatestVersion=3.1.0.7";
    for (int i = 0; i < 1000000; ++i)
        parts += ".1";
    const Case cases[] = {
        {"empty lines", QByteArray(2000000, '\n') + "Auto = true\r\nLatestVersion=3.1.0.7\r\n", {3, 1, 0, 7}},
        {"a long version", parts + "\r\nAuto = true\r\n", {3, 1, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GTEST_SKIP returns from the whole test, so the remaining cases are not tried either.
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        // The input is already built at this point, so the difference from this reading is what
        // parsing itself adds to the peak.
        const long before = test_support::heapKb(test_support::Heap::Peak);
        const VersionInfo info = parseVersionInfo(c.text);
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        // Decoding to UTF-16 already takes two bytes for each input byte, which leaves less than
        // two for everything else. A list with even an 8-byte entry for each of two million lines
        // would need 16 MB, twice the limit of about 8 MB.
        EXPECT_LT(peak / double(c.text.size()), 4.0) << peak / 1048576 << " MB";
        EXPECT_EQ(info.latest, c.latest);
        EXPECT_TRUE(info.autoInstall);
        EXPECT_TRUE(info.updateUrl.isEmpty());
    }
}

// Gives each test its own folder, keys and signed file. The order of the members matters: they are
// initialised as declared, and the keys and the file path need the folder to exist. The second key
// gets its own name because both private key files lie in that folder.
class SignatureTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    net_test::KeyPair key = net_test::makeKey(dir.path());
    net_test::KeyPair other = net_test::makeKey(dir.path(), QStringLiteral("other"));
    QString file = dir.filePath(QStringLiteral("setup"));
    void SetUp() override
    {
        net_test::writeFile(file, "#!/bin/sh\necho setup\n");
        net_test::sign(file, key);
    }
};

TEST_F(SignatureTest, ChecksTheFileAgainstTheKeyOfTheSettings)
{
    // A failed openssl run leaves the key empty, and the checks below would then report NoKey
    // instead of what they are meant to test.
    ASSERT_FALSE(key.publicKey.isEmpty());
    const QString sig = file + QStringLiteral(".sig");
    EXPECT_EQ(verifyFileEd25519(file, sig, key.publicKey), SignatureCheck::Valid);
    // Base64 of the signature does as well as its bytes.
    const QString b64 = dir.filePath(QStringLiteral("b64.sig"));
    net_test::writeFile(b64, net_test::readFile(sig).toBase64() + "\n");
    EXPECT_EQ(verifyFileEd25519(file, b64, key.publicKey), SignatureCheck::Valid);
    // The raw 32 key bytes in base64 are a key too.
    const QByteArray der = QByteArray::fromBase64(key.publicKey.toLatin1());
    EXPECT_EQ(verifyFileEd25519(file, sig, QString::fromLatin1(der.right(32).toBase64())), SignatureCheck::Valid);

    // Each failure has its own result: a well-formed key that did not sign, no key, text that is
    // no key, and a signature file that can't be read.
    EXPECT_EQ(verifyFileEd25519(file, sig, other.publicKey), SignatureCheck::BadSignature);
    EXPECT_EQ(verifyFileEd25519(file, sig, QString()), SignatureCheck::NoKey);
    EXPECT_EQ(verifyFileEd25519(file, sig, QStringLiteral("not a key")), SignatureCheck::BadKey);
    EXPECT_EQ(verifyFileEd25519(file, dir.filePath(QStringLiteral("missing.sig")), key.publicKey), SignatureCheck::Unreadable);
    // The old signature stays beside the changed file, so the right key must now refuse it.
    net_test::writeFile(file, "#!/bin/sh\necho changed\n");
    EXPECT_EQ(verifyFileEd25519(file, sig, key.publicKey), SignatureCheck::BadSignature);
    EXPECT_TRUE(signatureMessage(SignatureCheck::BadSignature, file).contains(file));
}

class DownloadTest : public SignatureTest {
protected:
    net_test::Server server;
    QTemporaryDir target;

    // Keeps whether the signal came apart from what it said, so a download that never ended is not
    // taken for one that failed.
    struct Outcome {
        bool finished = false;
        bool ok = false;
        QString message;
    };
    // Connects before starting, so a download that finishes within start() is still seen. The wait
    // ends after 20 seconds at the latest, with finished left false if no signal came.
    Outcome run(Download& d)
    {
        Outcome o;
        QObject::connect(&d, &Download::finished, [&](bool ok, const QString& m) {
            o.finished = true;
            o.ok = ok;
            o.message = m;
        });
        d.start();
        net_test::waitFor([&] { return o.finished; });
        return o;
    }
    DownloadRequest request(const QString& path)
    {
        DownloadRequest r;
        r.url = server.url() + path;
        // The Downloads folder is not there in a new target folder, so a good download has to
        // create it.
        r.target = target.filePath(QStringLiteral("Downloads/setup"));
        r.publicKey = key.publicKey;
        // Restarts come on top of the first try, so this allows three attempts.
        r.maxRestarts = 2;
        r.executable = true;
        return r;
    }
};

TEST_F(DownloadTest, AGoodBodyIsPutInPlaceWithItsSignature)
{
    ASSERT_TRUE(server.running());
    // The signature is looked for at the address of the body with .sig added, so the two files lie
    // side by side on the server.
    net_test::writeFile(server.path(QStringLiteral("pm/setup")), net_test::readFile(file));
    net_test::writeFile(server.path(QStringLiteral("pm/setup.sig")), net_test::readFile(file + QStringLiteral(".sig")));
    Download d(request(QStringLiteral("/pm/setup")));
    const Outcome o = run(d);
    ASSERT_TRUE(o.finished);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(net_test::readFile(d.request().target), net_test::readFile(file));
    EXPECT_TRUE(QFileInfo(d.request().target).isExecutable());
    // The signature is kept next to the target and fits the file in its final place, so it can be
    // checked again later.
    EXPECT_EQ(verifyFileEd25519(d.request().target, d.request().target + QStringLiteral(".sig"), key.publicKey),
              SignatureCheck::Valid);
    EXPECT_FALSE(QFileInfo::exists(d.partialPath()));
    EXPECT_EQ(d.attempts(), 1);
}

TEST_F(DownloadTest, ABodyThatDoesNotCheckNeverReplacesTheOldFile)
{
    ASSERT_TRUE(server.running());
    net_test::writeFile(target.filePath(QStringLiteral("Downloads/setup")), "old");
    net_test::writeFile(server.path(QStringLiteral("pm/setup")), "#!/bin/sh\necho evil\n");
    // This signature belongs to the fixture's file, not to the body above: both arrive whole and
    // the check alone must refuse them.
    net_test::writeFile(server.path(QStringLiteral("pm/setup.sig")), net_test::readFile(file + QStringLiteral(".sig")));
    Download d(request(QStringLiteral("/pm/setup")));
    const Outcome o = run(d);
    ASSERT_TRUE(o.finished);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.message.contains(QStringLiteral("Chữ ký"))) << o.message.toStdString();
    // The body is checked while it is still the partial file, so a refusal leaves the old target
    // as it was and removes the partial one.
    EXPECT_EQ(net_test::readFile(d.request().target), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(d.partialPath()));

    // No signature on the server: nothing either.
    QFile::remove(server.path(QStringLiteral("pm/setup.sig")));
    const Outcome unsigned_ = run(d);
    EXPECT_FALSE(unsigned_.ok);
    EXPECT_EQ(net_test::readFile(d.request().target), QByteArray("old"));
}

TEST_F(DownloadTest, ATruncatedBodyIsFetchedAgainABoundedNumberOfTimesThenReported)
{
    ASSERT_TRUE(server.running());
    Download d(request(QStringLiteral("/truncated/setup")));
    const Outcome o = run(d);
    ASSERT_TRUE(o.finished);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(d.attempts(), 3); // the first and two restarts
    // The list counts whole entries, so a request for the .sig path would not be counted here.
    EXPECT_EQ(server.requests().count(QStringLiteral("/truncated/setup")), 3);
    EXPECT_TRUE(o.message.startsWith(QStringLiteral("Tải về không thành công sau 3 lần"))) << o.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d.partialPath()));
    EXPECT_FALSE(QFileInfo::exists(d.request().target));
    // The signature is never asked for a body that did not arrive whole.
    EXPECT_FALSE(server.requests().contains(QStringLiteral("/truncated/setup.sig")));
}

TEST_F(DownloadTest, AMissingFileIsReported)
{
    ASSERT_TRUE(server.running());
    DownloadRequest r = request(QStringLiteral("/pm/none"));
    // With no restarts the first answer is final, and its status code must reach the message the
    // user sees.
    r.maxRestarts = 0;
    Download d(r);
    const Outcome o = run(d);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.message.contains(QStringLiteral("404"))) << o.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d.partialPath()));
}
