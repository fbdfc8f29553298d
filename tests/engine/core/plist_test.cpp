/*
 * Checks the property list reader and writer against each other, against hand-written documents
 * and against Python's plistlib. Values are built or parsed into dictionaries, arrays and strings,
 * then compared through a one-line description or through the exact text written. Scalars of every
 * type are kept as plain text, so a typed element comes back as a string when written. Failures
 * show as a null result, an empty text or false, and the tests also look at the log. One test
 * changes the shared FileUtils settings and puts them back at its end.
 */
#include "engine/core/Plist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/FileUtils.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// A value as one line that shows types, key order and nesting.
std::string describe(const Ref* value) {
    // Strings are quoted, so an empty one shows as '' and differs from a missing value. The result
    // is a test notation and does not escape quotes inside the text.
    if (auto* s = dynamic_cast<const String*>(value)) return "'" + s->getString() + "'";
    std::string out;
    if (auto* a = dynamic_cast<const Array*>(value)) {
        out = "[";
        // A comma follows each item, the last one included, which keeps the loop simple: two
        // strings give ['a','b',].
        for (const auto& item : *a) out += describe(item.get()) + ",";
        return out + "]";
    }
    if (auto* d = dynamic_cast<const Dictionary*>(value)) {
        out = "{";
        // Entries are taken in the dictionary's own order without sorting, so a change of key
        // order makes two descriptions differ.
        for (const auto& [key, item] : d->entries()) out += key + "=" + describe(item.get()) + ",";
        return out + "}";
    }
    // A type that is none of the three shows as "?", and a null pointer, for which all the casts
    // fail, as "null".
    return value ? "?" : "null";
}

std::string document(const std::string& body) {
    // The body is inserted as it stands, with no escaping. Callers pass finished XML, or broken
    // XML on purpose.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The registry's shape: machines in order, flags and checksums as text, order lists.
Dictionary* registryLikeDictionary() {
    Dictionary* root = Dictionary::create();
    Array* slots = Array::create();
    // Only the first entry has its flag set to "1", and each has an empty string among its values,
    // so mixed-up or dropped fields show.
    for (int n = 1; n <= 3; ++n) {
        Dictionary* entry = Dictionary::create();
        entry->setString(std::to_string(n), "SlotID");
        entry->setString(n == 1 ? "1" : "0", "isSlotDownload");
        entry->setString("", "MD5");
        entry->setString("0123456789abcdef0123456789abcdef", "IconMD5");
        slots->addObject(entry);
    }
    root->setObject(slots, "Slotlist");
    Array* order = Array::create();
    // Neither rising nor falling, so a list that was sorted on the way would be noticed.
    for (const char* id : {"3", "1", "2"}) {
        Dictionary* entry = Dictionary::create();
        entry->setString(id, "slotID");
        order->addObject(entry);
    }
    root->setObject(order, "SlotBaseOrder");
    // An empty array and an empty dictionary must survive as what they are, not vanish or turn
    // into strings.
    root->setObject(Array::create(), "SlotLimitedUnlockOrder");
    root->setObject(Dictionary::create(), "Empty");
    // Covers the characters that XML must escape, both kinds of quote, and two characters outside
    // ASCII given as UTF-8 bytes: é in two bytes and € in three.
    root->setString("a < b & \"c\" > 'd' \xC3\xA9\xE2\x82\xAC", "Escapes");
    root->setString("  ", "Blank");
    return root;
}

}  // namespace

TEST(PlistRoundTrip, KeepsKeyOrderNestingAndText) {
    Dictionary* original = registryLikeDictionary();
    // Key order is the dictionary's own, not sorted.
    original->setString("last", "Zeta");
    // Added after "Zeta", so alphabetical order and insertion order disagree.
    original->setString("first-added-late", "Alpha");
    // The XML reader drops text that is only blanks unless the writer protects it.
    original->setString("   ", "Blanks");
    original->setString(" \n ", "BlankLines");
    // A key made only of blanks needs the same protection as a blank value.
    original->setString("blank key", "  ");

    std::string text = plist::writeToText(original);
    Dictionary* back = plist::readDictionaryFromText(text);
    ASSERT_NE(back, nullptr);
    // Comparing descriptions covers types, order and nesting at once, with no need for equality
    // operators on the value classes.
    EXPECT_EQ(describe(back), describe(original));
    // Writing the parsed copy must give the same bytes, so repeated load and save cycles do not
    // slowly change a file.
    EXPECT_EQ(plist::writeToText(back), text);
}

TEST(PlistRoundTrip, ArrayRootThroughAFile) {
    testsupport::TempDir dir;
    Array* original = Array::create();
    original->addObject(String::create("one"));
    Array* inner = Array::create();
    // An empty dictionary and an empty string inside a nested array: cases where a reader could
    // easily skip the element and shift the ones after it.
    inner->addObject(Dictionary::create());
    inner->addObject(String::create(""));
    original->addObject(inner);

    ASSERT_TRUE(plist::writeToFile(original, dir.file("list.plist")));
    Array* back = plist::readArrayFromFile(dir.file("list.plist"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(describe(back), describe(original));
}

TEST(PlistRead, EveryScalarElementIsReadAsItsText) {
    // An element as it stands in the file, and the text its value must have. Blanks, line breaks
    // and CDATA content are kept exactly, entities are decoded, and true and false give their
    // element name.
    struct Case { const char* element; const char* text; };
    const Case cases[] = {
        {"<string>plain</string>", "plain"},
        {"<string>  two  spaces  </string>", "  two  spaces  "},
        {"<string><![CDATA[a<b]]></string>", "a<b"},
        {"<string>line\nbreak</string>", "line\nbreak"},
        {"<string>a &amp; b &lt;c&gt;</string>", "a & b <c>"},
        {"<string/>", ""},
        {"<string></string>", ""},
        {"<integer>42</integer>", "42"},
        {"<integer>-7</integer>", "-7"},
        {"<real>1.25</real>", "1.25"},
        {"<true/>", "true"},
        {"<false/>", "false"},
        {"<date>2024-03-01T12:00:00Z</date>", "2024-03-01T12:00:00Z"},
        {"<data>AAECAw==</data>", "AAECAw=="},
    };
    for (const auto& c : cases) {
        // Each element is placed under the key "k" of a full document, so it takes the normal path
        // for dictionary values.
        Dictionary* d = plist::readDictionaryFromText(document(std::string("<dict><key>k</key>") + c.element + "</dict>"));
        ASSERT_NE(d, nullptr) << c.element;
        // Asking for a String checks the type too: numbers, booleans, dates and data must all
        // arrive as strings.
        const String* value = d->get<String>("k");
        ASSERT_NE(value, nullptr) << c.element;
        EXPECT_EQ(value->getString(), c.text) << c.element;
    }
}

TEST(PlistRead, NumbersAreTextAndNonNumbersReadAsZero) {
    Dictionary* d = plist::readDictionaryFromText(document(
        "<dict><key>i</key><integer>12</integer><key>r</key><real>2.5</real>"
        "<key>word</key><string>abc</string><key>bad</key><integer>x1</integer></dict>"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->valueForKey("i")->intValue(), 12);
    EXPECT_DOUBLE_EQ(d->valueForKey("r")->doubleValue(), 2.5);
    // Reading a fraction as an integer cuts it off: "2.5" gives 2, while the stored text keeps the
    // fraction.
    EXPECT_EQ(d->valueForKey("r")->intValue(), 2);
    EXPECT_EQ(d->valueForKey("word")->intValue(), 0);
    // "x1" sits in an integer element but is not a number. The reader accepts it as text, and the
    // conversion then gives 0.
    EXPECT_EQ(d->valueForKey("bad")->intValue(), 0);
    // A missing key still gives a value that can be asked for a number, so callers need no null
    // check here.
    EXPECT_EQ(d->valueForKey("missing")->intValue(), 0);
}

TEST(PlistRead, CommentsAndABareRootAreAccepted) {
    // No XML declaration, no doctype and no plist element around the dictionary. Comments may
    // stand before a key and also between a key and its value.
    Dictionary* d = plist::readDictionaryFromText(
        "<dict><!-- made by hand --><key>a</key><!-- x --><string>1</string></dict>");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(describe(d), "{a='1',}");
}

TEST(PlistRead, DuplicateKeysKeepTheFirstPlaceAndTheLastValue) {
    Dictionary* d = plist::readDictionaryFromText(document(
        "<dict><key>a</key><string>1</string><key>b</key><string>2</string><key>a</key><string>3</string></dict>"));
    ASSERT_NE(d, nullptr);
    // Key a keeps its place before b but takes the later value: 1 is replaced by 3.
    EXPECT_EQ(describe(d), "{a='3',b='2',}");
}

TEST(PlistRead, MalformedDocumentsFailWithOneLogLine) {
    // The name only labels a failing case. The texts range from no XML at all, through broken
    // tags, to well-formed XML that breaks the property list rules.
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        {"not xml", "this is not a property list"},
        {"empty", ""},
        {"declaration only", "<?xml version=\"1.0\"?>"},
        {"unclosed", document("<dict><key>a</key><string>1</string>")},
        {"mismatched tags", document("<dict><key>a</key><string>1</array></dict>")},
        {"unknown element", document("<dict><key>a</key><number>1</number></dict>")},
        {"key without value", document("<dict><key>a</key></dict>")},
        {"value without key", document("<dict><string>1</string></dict>")},
        {"stray text in dict", document("<dict>junk<key>a</key><string>1</string></dict>")},
        {"stray text in array", document("<array><string>1</string>junk</array>")},
        {"element inside a string", document("<dict><key>a</key><string>1<b/></string></dict>")},
        {"element inside a key", document("<dict><key><b/></key><string>1</string></dict>")},
        {"empty plist", document("")},
        {"two roots in plist", document("<dict/><dict/>")},
        {"array where a dict is wanted", document("<array/>")},
        {"string root", document("<string>x</string>")},
        {"nested too deep", document(repeated("<array>", 5000) + repeated("</array>", 5000))},
    };
    for (const auto& c : cases) {
        // A new capture for each case starts the count at zero, so one noisy case cannot hide a
        // silent one.
        testsupport::LogCapture log;
        EXPECT_EQ(plist::readDictionaryFromText(c.text), nullptr) << c.name;
        // Exactly one line: a failure has to be reported, but not once more at each level the
        // parser returns through.
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
    }
}

TEST(PlistRead, EveryTruncationOfARealDocumentFailsCleanly) {
    const std::string text = plist::writeToText(registryLikeDictionary());
    // Position just after the closing tag. Anything shorter is an incomplete document.
    const size_t complete = text.rfind("</plist>") + std::string("</plist>").size();
    // Shows first that the full text can be read, so the failures below come from the cut alone.
    ASSERT_NE(plist::readDictionaryFromText(text), nullptr);
    // Tries every length from 0 up to the text that lacks only the final ">". The cuts fall inside
    // the header, tags, escapes and multi-byte characters.
    for (size_t length = 0; length < complete; ++length) {
        testsupport::LogCapture log;
        // The view has no terminating zero at the cut, so the reader has to respect its length and
        // not run on into the rest of the text.
        EXPECT_EQ(plist::readDictionaryFromText(std::string_view(text).substr(0, length)), nullptr) << length;
        EXPECT_EQ(log.lines().size(), 1u) << length;
    }
    // The document is whole once its closing tag is there; the trailing newline is optional.
    EXPECT_NE(plist::readDictionaryFromText(std::string_view(text).substr(0, complete)), nullptr);
}

TEST(PlistRead, ARelativeNameIsAPackagedResource) {
    testsupport::TempDir dir;
    engine::FileUtils& files = engine::FileUtils::shared();
    // The shared FileUtils outlives this test, so the root is kept for the end.
    const std::string savedRoot = files.getResourceRoot();
    files.setResourceRoot(dir.path().string());
    std::filesystem::create_directories(dir.path() / "iPhone");
    std::ofstream(dir.path() / "iPhone" / "Slot1Data.plist") << document("<dict><key>a</key><string>1</string></dict>");
    // A readable dictionary one level above the final root. The null result for "../outside.plist"
    // below is thus a refused name, not a missing or broken file.
    std::ofstream(dir.path() / "outside.plist") << document("<dict/>");
    files.setResourceRoot((dir.path() / "iPhone").string());
    // With no search paths a relative name can only be found directly under the resource root.
    files.setSearchPaths({});

    Dictionary* d = plist::readDictionaryFromFile("Slot1Data.plist");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(describe(d), "{a='1',}");
    testsupport::LogCapture log;
    // Reading by name follows the same rule as looking up a resource: a name may not leave the
    // root.
    EXPECT_EQ(plist::readDictionaryFromFile("../outside.plist"), nullptr);
    EXPECT_EQ(plist::readDictionaryFromFile("Absent.plist"), nullptr);

    files.setResourceRoot(savedRoot);
    files.setSearchPaths({"iPhone"});
}

TEST(PlistRead, AMissingFileFailsWithALogLine) {
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    // An absolute path is opened as given, with no search through the resources.
    EXPECT_EQ(plist::readDictionaryFromFile(dir.file("absent.plist")), nullptr);
    EXPECT_EQ(plist::readArrayFromFile(dir.file("absent.plist")), nullptr);
    // One line for each of the two failed reads; the file name must appear in the log so the
    // failure can be traced.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("absent.plist"));
}

TEST(PlistWrite, HasTheStandardHeaderIndentationAndOnlyStringScalars) {
    Dictionary* d = Dictionary::create();
    // Key "b" is added before "a", and the expected text keeps that order.
    d->setString("1", "b");
    Array* list = Array::create();
    list->addObject(String::create("x"));
    d->setObject(list, "a");
    // The full text is compared, so a change to the header, the four-space indentation or the
    // final newline fails here and would also alter files already saved by the program when they
    // are next written.
    EXPECT_EQ(plist::writeToText(d),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "    <dict>\n"
              "        <key>b</key>\n"
              "        <string>1</string>\n"
              "        <key>a</key>\n"
              "        <array>\n"
              "            <string>x</string>\n"
              "        </array>\n"
              "    </dict>\n"
              "</plist>\n");
}

TEST(PlistWrite, TypedElementsReadFromAPackagedFileAreWrittenBackAsStrings) {
    // A mix of typed scalars, at the top level and inside an array, so both places are checked.
    Dictionary* d = plist::readDictionaryFromText(document(
        "<dict><key>n</key><integer>3</integer><key>f</key><true/><key>r</key><real>0.5</real>"
        "<key>l</key><array><false/><date>2024-01-01T00:00:00Z</date></array></dict>"));
    ASSERT_NE(d, nullptr);
    std::string text = plist::writeToText(d);
    // The search texts leave out the closing bracket, so they match "<true/>" as well as
    // "<integer>".
    for (const char* element : {"<integer", "<true", "<false", "<real", "<date"})
        EXPECT_EQ(text.find(element), std::string::npos) << element;
    EXPECT_NE(text.find("<string>true</string>"), std::string::npos);
    EXPECT_NE(text.find("<string>2024-01-01T00:00:00Z</string>"), std::string::npos);
}

TEST(PlistWrite, ThePythonStandardReaderAgrees) {
    // A zero exit status means that Python runs and has plistlib; without it the test is skipped,
    // not failed.
    if (std::system("python3 -c 'import plistlib' > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
    testsupport::TempDir dir;
    const std::string path = dir.file("registry.plist");
    // Uses the dictionary with empty containers, escapes and blanks, so an independent reader
    // judges the hard cases too.
    ASSERT_TRUE(plist::writeToFile(registryLikeDictionary(), path));

    // Python prints what it read as JSON, keys in file order; every scalar must be a str.
    const std::string command =
        "python3 -c \"import json, plistlib, sys\n"
        "def check(v):\n"
        "    if isinstance(v, dict): [check(x) for x in v.values()]\n"
        "    elif isinstance(v, list): [check(x) for x in v]\n"
        "    elif not isinstance(v, str): sys.exit('not a string: %r' % (v,))\n"
        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "check(d)\n"
        "print(json.dumps(d, ensure_ascii=True, separators=(',', ':')))\" '" +
        path + "'";
    // Only standard output comes through the pipe; Python's error messages go to the test's own
    // error stream.
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // A value that is not a string makes the script exit with status 1, and so does a parse error,
    // so either one fails here before the text is compared.
    ASSERT_EQ(::pclose(pipe), 0) << output;
    EXPECT_EQ(output,
              "{\"Slotlist\":["
              "{\"SlotID\":\"1\",\"isSlotDownload\":\"1\",\"MD5\":\"\",\"IconMD5\":\"0123456789abcdef0123456789abcdef\"},"
              "{\"SlotID\":\"2\",\"isSlotDownload\":\"0\",\"MD5\":\"\",\"IconMD5\":\"0123456789abcdef0123456789abcdef\"},"
              "{\"SlotID\":\"3\",\"isSlotDownload\":\"0\",\"MD5\":\"\",\"IconMD5\":\"0123456789abcdef0123456789abcdef\"}],"
              "\"SlotBaseOrder\":[{\"slotID\":\"3\"},{\"slotID\":\"1\"},{\"slotID\":\"2\"}],"
              "\"SlotLimitedUnlockOrder\":[],\"Empty\":{},"
              "\"Escapes\":\"a < b & \\\"c\\\" > 'd' \\u00e9\\u20ac\",\"Blank\":\"  \"}\n");
}

TEST(PlistWrite, AValueItCannotWriteFailsAndKeepsTheOldFile) {
    // A valid Ref that is neither string, array nor dictionary, so the writer has no element for
    // it.
    struct Opaque : Ref {};
    testsupport::TempDir dir;
    const std::string path = dir.file("data.plist");
    Dictionary* good = Dictionary::create();
    good->setString("kept", "k");
    ASSERT_TRUE(plist::writeToFile(good, path));
    // Taken from disk after a successful write, as the reference for the check after the failures.
    const std::string before = readWholeFile(path);

    Dictionary* bad = Dictionary::create();
    // The temporary pointer is gone at the end of this statement, so the dictionary's own
    // reference must keep the object alive.
    bad->setObject(RefPtr<Opaque>::adopt(new Opaque()).get(), "k");
    testsupport::LogCapture log;
    // Empty text is the sign of failure; even an empty dictionary would give a header and a root
    // element.
    EXPECT_EQ(plist::writeToText(bad), "");
    EXPECT_FALSE(plist::writeToFile(bad, path));
    // A null root is refused like an unsupported value, and does not empty the file.
    EXPECT_FALSE(plist::writeToFile(nullptr, path));
    // Neither failed write may have touched the file.
    EXPECT_EQ(readWholeFile(path), before);
    EXPECT_FALSE(log.lines().empty());
}
