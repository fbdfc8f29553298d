// The scrambled value store: its base64 against independent encoders, the text
// rules of decoding, and the typed values through the real settings store.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/core/SaveAppData.h"
#include "Classes/core/ScrambledText.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "tests/core/CoreFixture.h"

namespace {

// Checks the stored form of saved values from the inside out: base64 first, then the XOR scramble,
// then typed numbers written and read through SaveAppData. The helper passes bytes with an
// explicit length, so zero bytes inside a sample survive. Tests on the fixture write to a settings
// file in a temporary directory and look at the result either as raw text through stored or as a
// number through the decode calls. The settings store must be open before SaveAppData::init,
// because init takes the scramble key from it.
std::string encode(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(Base64, MatchesTheStandardVectors) {
    // Covers the three endings: one leftover byte gives "==", two give "=", and a full group of
    // three gives no padding. The last sample states its length of 4 because its zero byte would
    // otherwise end the string early.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(encode(bytes), text);
        EXPECT_EQ(base64_decode(text), bytes) << text;
    }
}

TEST(Base64, AgreesWithAnIndependentEncoderOnRandomBytes) {
    // A fixed seed gives the same samples on each run, so a failure can be repeated.
    engine::Random::seed(20261223);
    std::string hexLines;
    std::vector<std::string> samples;
    for (int n = 0; n < 40; ++n) {
        std::string bytes(engine::Random::below(40), '\0');
        for (char& b : bytes) b = static_cast<char>(engine::Random::below(256));
        samples.push_back(bytes);
        static const char* digits = "0123456789abcdef";
        std::string hex;
        // The bytes are read as unsigned so that the shift cannot yield a negative index. 0xfe
        // gives 15 and 14, written "fe".
        for (unsigned char b : bytes) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        // An empty sample is written as "-", which the script turns back into no bytes. Line i of
        // the file therefore stands for sample i.
        hexLines += (hex.empty() ? "-" : hex) + "\n";
    }
    testsupport::TempDir dir;
    coretest::writeFile(dir.file("in.txt"), hexLines);
    int status = 0;
    std::string out = coretest::runCommand(
        "python3 -c \"import base64,sys\n"
        "for l in open(sys.argv[1]):\n"
        "  h=l.strip(); print(base64.b64encode(b'' if h=='-' else bytes.fromhex(h)).decode())\" " +
            dir.file("in.txt"),
        &status);
    // The comparison needs python3. If the command fails, the test stops here instead of comparing
    // against missing output.
    ASSERT_EQ(status, 0);
    std::vector<std::string> expected;
    size_t start = 0;
    // Splits at each newline and keeps empty lines, since an empty sample encodes to an empty
    // line.
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        expected.push_back(out.substr(start, end - start));
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(expected.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(encode(samples[i]), expected[i]);
        EXPECT_EQ(base64_decode(expected[i]), samples[i]);
    }
}

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet) {
    // Each character carries 6 bits. A lone "Y" after "Zm9v" is short of a byte and is dropped,
    // while "Ym" has 12 bits, enough for the one byte "b".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zm9v*Zm9v", "foo"},  // a stranger ends the data
        {"Zm9=Zm9v", "fo"},    // so does padding in the middle
        {"Zm9vY", "foo"},      // a lone final character gives nothing
        {"Zm9vYm", "foob"},    // two characters give one byte
        {"*Zm9v", ""},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(base64_decode(text), bytes) << text;
}

TEST(ScrambledText, XorIsItsOwnInverseAndKeepsTheLength) {
    const std::string text = "1234.000000";
    std::string mixed = XOR(text, "k3y!");
    EXPECT_EQ(mixed.size(), text.size());
    // Without this check, an XOR that returned its input unchanged would pass the rest of the
    // test.
    EXPECT_NE(mixed, text);
    EXPECT_EQ(XOR(mixed, "k3y!"), text);
    EXPECT_EQ(zeph_decrypt(zeph_encrypt(text, "k3y!"), "k3y!"), text);
}

class ValueStoreTest : public testing::Test {
protected:
    void SetUp() override {
        engine::SettingsStore::shared().open(dir.file("Settings.plist"));
        SaveAppData::init();
    }
    std::string stored(const std::string& key) { return engine::SettingsStore::shared().getStringForKey(key); }
    testsupport::TempDir dir;
};

TEST_F(ValueStoreTest, ZeroIsStoredAsOneScrambledByte) {
    SaveAppData::encodeInt(0, "zero");
    std::string value = stored("zero");
    // The text "0" is one byte and stays one byte when scrambled, so base64 makes it two
    // characters and "==". The first two depend on the key and are not compared.
    ASSERT_EQ(value.size(), 4u);
    EXPECT_EQ(value.substr(2), "==");
    EXPECT_EQ(SaveAppData::decodeIntForKey("zero"), 0);
}

TEST_F(ValueStoreTest, ValuesReadBackByTheirLeadingNumber) {
    SaveAppData::encodeInt(-5, "neg");
    EXPECT_EQ(zeph_decrypt(stored("neg"), SaveAppData::defaultScrambleKey()), "-5");
    EXPECT_EQ(SaveAppData::decodeIntForKey("neg"), -5);

    SaveAppData::encodeDouble(2.5, "d");
    // The double is stored as the text 2.500000. Reading it as an int stops at the point and gives
    // 2, without rounding.
    EXPECT_EQ(SaveAppData::decodeIntForKey("d"), 2);

    SaveAppData::encodeDouble(1.23456789, "six");
    // Six decimals are stored, so 1.23456789 comes back rounded to 1.234568 and the remaining
    // digits are lost.
    EXPECT_DOUBLE_EQ(SaveAppData::decodeDoubleForKey("six"), 1.234568);

    // 2 to the power 40 does not fit in 32 bits, so a detour through int would show here.
    SaveAppData::encodeLongLong(1LL << 40, "big");
    EXPECT_EQ(SaveAppData::decodeLongLongForKey("big"), 1LL << 40);

    SaveAppData::encodeFloat(0.75f, "f");
    EXPECT_FLOAT_EQ(SaveAppData::decodeFloatForKey("f"), 0.75f);
    EXPECT_EQ(zeph_decrypt(stored("f"), SaveAppData::defaultScrambleKey()), "0.750000");
}

TEST(ScrambledText, ANumberBeyondItsTypeReadsAsTheNearestEnd) {
    const std::string& key = SaveAppData::defaultScrambleKey();
    // A 1 with 400 zeros is beyond even the range of double, while 1e300 is beyond float only.
    // That is why the float reader gives infinity for the first and FLT_MAX for the second.
    const std::string huge = "1" + std::string(400, '0');
    // This number fits in 64 bits but not in an int. It must stop at INT_MAX rather than keep its
    // low 32 bits.
    EXPECT_EQ(decrypt_int(zeph_encrypt("99999999999", key), key), INT_MAX);
    EXPECT_EQ(decrypt_int(zeph_encrypt("-99999999999", key), key), INT_MIN);
    EXPECT_EQ(decrypt_int(zeph_encrypt(huge, key), key), INT_MAX);
    EXPECT_EQ(decrypt_longlong(zeph_encrypt(huge, key), key), LLONG_MAX);
    EXPECT_EQ(decrypt_float(zeph_encrypt("1e300", key), key), FLT_MAX);
    EXPECT_EQ(decrypt_float(zeph_encrypt("-1e300", key), key), -FLT_MAX);
    EXPECT_TRUE(std::isinf(decrypt_float(zeph_encrypt(huge, key), key)));
    EXPECT_EQ(decrypt_int(zeph_encrypt("2147483647", key), key), INT_MAX) << "the largest int itself";
}

TEST_F(ValueStoreTest, BoolIsStoredAsTheIntegerOneOrZero) {
    SaveAppData::encodeBool(true, "b");
    SaveAppData::encodeInt(1, "i");
    EXPECT_EQ(stored("b"), stored("i"));
    SaveAppData::encodeInt(7, "seven");
    // Any nonzero integer counts as true, not just the 1 that encodeBool writes.
    EXPECT_TRUE(SaveAppData::decodeBoolForKey("seven"));
    SaveAppData::encodeBool(false, "no");
    EXPECT_FALSE(SaveAppData::decodeBoolForKey("no"));
}

TEST_F(ValueStoreTest, DamagedOrAbsentEntriesReadAsZeroWithoutBeingCreated) {
    // The star lies outside the base64 alphabet, so decoding ends before the first byte and the
    // empty text reads as 0. A reader that skipped the star would return 1234.
    engine::SettingsStore::shared().setStringForKey("bad", "*" + encrypt_int(1234, SaveAppData::defaultScrambleKey()));
    EXPECT_EQ(SaveAppData::decodeIntForKey("bad"), 0);
    EXPECT_EQ(stored("bad").front(), '*');  // left as it was until the next write

    EXPECT_EQ(SaveAppData::decodeIntForKey("never"), 0);
    EXPECT_EQ(SaveAppData::decodeLongLongForKey("never"), 0);
    EXPECT_EQ(SaveAppData::decodeDoubleForKey("never"), 0.0);
    EXPECT_EQ(SaveAppData::decodeFloatForKey("never"), 0.0f);
    EXPECT_FALSE(SaveAppData::decodeBoolForKey("never"));
    // The five reads above must not have added an entry of their own.
    EXPECT_FALSE(engine::SettingsStore::shared().hasKey("never"));
}

TEST_F(ValueStoreTest, TheScrambleKeyIsASettingAndNeverLogged) {
    engine::SettingsStore::shared().setStringForKey(SaveAppData::kScrambleKeySetting, "Ab1!");
    // The key is picked up in init, so init has to run again after the setting changes and before
    // the next encode.
    SaveAppData::init();
    SaveAppData::encodeInt(42, "k");
    EXPECT_EQ(stored("k"), zeph_encrypt("42", "Ab1!"));
    EXPECT_NE(stored("k"), encrypt_int(42, SaveAppData::defaultScrambleKey()));

    // A malformed setting is refused without echoing it, and the built-in key serves.
    for (const std::string bad : {"toolong", "ab\tc", ""}) {
        engine::SettingsStore::shared().setStringForKey(SaveAppData::kScrambleKeySetting, bad);
        // The capture starts before init so that it covers the moment when the setting is refused.
        coretest::LogCapture log;
        SaveAppData::init();
        SaveAppData::encodeInt(42, "k");
        EXPECT_EQ(stored("k"), encrypt_int(42, SaveAppData::defaultScrambleKey()));
        for (const std::string& line : log.lines()) {
            // Searching for an empty text succeeds in every line, so that case has to be left out
            // of this check.
            if (!bad.empty()) {
                EXPECT_EQ(line.find(bad), std::string::npos) << line;
            }
            EXPECT_EQ(line.find(SaveAppData::defaultScrambleKey()), std::string::npos) << line;
        }
    }
}

}  // namespace
