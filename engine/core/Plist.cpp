#include "engine/core/Plist.h"

#include <tinyxml2.h>

#include <cstring>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine::plist {
namespace {

// ---- Reading -------------------------------------------------------------------
//
// The reader builds values straight from the parsed tree: containers are filled
// with objects made by `new` and adopted, so a large list costs no autorelease
// traffic, and only the root goes to the pool. Any element it does not know, a key
// without a value or stray text is a malformed document: the whole read fails.

bool isBlank(const char* text) {
    for (; *text; ++text)
        if (!std::strchr(" \t\r\n", *text)) return false;
    return true;
}

class Reader {
public:
    // The value of one element, or nullptr with the reason kept for the log line.
    RefPtr<Ref> readValue(const tinyxml2::XMLElement* element) {
        const char* name = element->Name();
        if (std::strcmp(name, "dict") == 0) return readDictionary(element);
        if (std::strcmp(name, "array") == 0) return readArray(element);
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            if (element->FirstChild()) return fail(element, "a true/false element has content");
            return RefPtr<Ref>::adopt(new String(name));
        }
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "integer") == 0 || std::strcmp(name, "real") == 0 ||
            std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
            if (element->FirstChildElement()) return fail(element, "a scalar element holds elements");
            const char* text = element->GetText();
            return RefPtr<Ref>::adopt(new String(text ? text : ""));
        }
        return fail(element, "unknown element");
    }

    const std::string& error() const { return error_; }

private:
    RefPtr<Ref> readDictionary(const tinyxml2::XMLElement* element) {
        auto dictionary = RefPtr<Dictionary>::adopt(new Dictionary());
        const char* pendingKey = nullptr;
        for (const tinyxml2::XMLNode* node = element->FirstChild(); node; node = node->NextSibling()) {
            if (!checkOnlyElements(node)) return fail(element, "stray text inside a dict");
            const tinyxml2::XMLElement* child = node->ToElement();
            if (!child) continue;  // comments
            if (!pendingKey) {
                if (std::strcmp(child->Name(), "key") != 0) return fail(child, "a dict value without a key");
                if (child->FirstChildElement()) return fail(child, "a key holds elements");
                const char* key = child->GetText();
                pendingKey = key ? key : "";
                continue;
            }
            RefPtr<Ref> value = readValue(child);
            if (!value) return nullptr;
            dictionary->setObject(value.get(), pendingKey);
            pendingKey = nullptr;
        }
        if (pendingKey) return fail(element, "a key without a value");
        return dictionary;
    }

    RefPtr<Ref> readArray(const tinyxml2::XMLElement* element) {
        auto array = RefPtr<Array>::adopt(new Array());
        for (const tinyxml2::XMLNode* node = element->FirstChild(); node; node = node->NextSibling()) {
            if (!checkOnlyElements(node)) return fail(element, "stray text inside an array");
            const tinyxml2::XMLElement* child = node->ToElement();
            if (!child) continue;
            RefPtr<Ref> value = readValue(child);
            if (!value) return nullptr;
            array->addObject(value.get());
        }
        return array;
    }

    static bool checkOnlyElements(const tinyxml2::XMLNode* node) {
        const tinyxml2::XMLText* text = node->ToText();
        return !text || isBlank(text->Value());
    }

    RefPtr<Ref> fail(const tinyxml2::XMLElement* element, const char* reason) {
        if (error_.empty())
            error_ = std::string(reason) + " <" + element->Name() + "> at line " + std::to_string(element->GetLineNum());
        return nullptr;
    }

    std::string error_;
};

// The value under <plist>, or a bare <dict>/<array> root as some tools write it.
RefPtr<Ref> readDocument(tinyxml2::XMLDocument& document, const char* source) {
    if (document.Error()) {
        log("plist::read %s: %s", source, document.ErrorStr());
        return nullptr;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root) {
        log("plist::read %s: no root element", source);
        return nullptr;
    }
    const tinyxml2::XMLElement* valueElement = root;
    if (std::strcmp(root->Name(), "plist") == 0) {
        valueElement = root->FirstChildElement();
        if (!valueElement) {
            log("plist::read %s: an empty <plist>", source);
            return nullptr;
        }
        if (valueElement->NextSiblingElement()) {
            log("plist::read %s: <plist> holds more than one value", source);
            return nullptr;
        }
    }
    Reader reader;
    RefPtr<Ref> value = reader.readValue(valueElement);
    if (!value) log("plist::read %s: %s", source, reader.error().c_str());
    return value;
}

RefPtr<Ref> readText(std::string_view text) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(text.data(), text.size());
    return readDocument(document, "text");
}

// A relative name is a packaged resource, found through the file utilities.
RefPtr<Ref> readFile(const std::string& path) {
    std::string full = path;
    if (path.empty() || path.front() != '/') {
        const FileUtils& files = FileUtils::shared();
        if (!files.isFileExist(path)) {
            log("plist::read %s: no such resource", path.c_str());
            return nullptr;
        }
        full = files.fullPathForFilename(path);
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.LoadFile(full.c_str());
    return readDocument(document, full.c_str());
}

// The root as a T, handed to the autorelease pool; nullptr with a log line when
// the document holds another kind of value.
template <class T>
T* rootAs(RefPtr<Ref> value, const char* wanted, const std::string& source) {
    if (!value) return nullptr;
    T* typed = dynamic_cast<T*>(value.get());
    if (!typed) {
        log("plist::read %s: the root is not %s", source.c_str(), wanted);
        return nullptr;
    }
    typed->retain();
    typed->autorelease();
    return typed;
}

// ---- Writing -------------------------------------------------------------------
//
// Every scalar is written as a <string>: numbers and flags in our containers are
// text already, and readers of the registry rely on finding only strings there.

// A text of blanks alone would be read back empty (the XML reader drops blank-only
// text between tags); a CDATA section keeps it as it is.
void writeTextElement(tinyxml2::XMLPrinter& printer, const char* element, const std::string& text) {
    printer.OpenElement(element);
    printer.PushText(text.c_str(), !text.empty() && isBlank(text.c_str()));
    printer.CloseElement();
}

bool writeValue(tinyxml2::XMLPrinter& printer, const Ref* value) {
    if (const auto* text = dynamic_cast<const String*>(value)) {
        writeTextElement(printer, "string", text->getString());
        return true;
    }
    if (const auto* array = dynamic_cast<const Array*>(value)) {
        printer.OpenElement("array");
        for (const auto& item : *array)
            if (!writeValue(printer, item.get())) return false;
        printer.CloseElement();
        return true;
    }
    if (const auto* dictionary = dynamic_cast<const Dictionary*>(value)) {
        printer.OpenElement("dict");
        for (const auto& [key, item] : dictionary->entries()) {
            writeTextElement(printer, "key", key);
            if (!writeValue(printer, item.get())) return false;
        }
        printer.CloseElement();
        return true;
    }
    return false;
}

}  // namespace

Dictionary* readDictionaryFromFile(const std::string& path) {
    return rootAs<Dictionary>(readFile(path), "a dict", path);
}

Dictionary* readDictionaryFromText(std::string_view text) {
    return rootAs<Dictionary>(readText(text), "a dict", "text");
}

Array* readArrayFromFile(const std::string& path) { return rootAs<Array>(readFile(path), "an array", path); }

Array* readArrayFromText(std::string_view text) { return rootAs<Array>(readText(text), "an array", "text"); }

std::string writeToText(const Ref* root) {
    if (!dynamic_cast<const Dictionary*>(root) && !dynamic_cast<const Array*>(root)) {
        log("plist::writeToText: the root must be a dictionary or an array");
        return {};
    }
    tinyxml2::XMLPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    if (!writeValue(printer, root)) {
        log("plist::writeToText: a value is neither text, array nor dictionary");
        return {};
    }
    printer.CloseElement();
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

bool writeToFile(const Ref* root, const std::string& path) {
    std::string text = writeToText(root);
    if (text.empty()) {
        log("plist::writeToFile %s: nothing written", path.c_str());
        return false;
    }
    return replaceFileAtomically(path, text);
}

}  // namespace engine::plist
