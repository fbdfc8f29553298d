#pragma once
// A single-line text field: a nine-slice background, the text (or a grey placeholder
// while empty) and a character limit. Tapping it, or open(), gives it the keyboard; the
// host then feeds the keyboard to the focused box:
//
//     if (EditBox* box = EditBox::getFocused()) box->insertText(utf8);   // typed text
//     ... box->deleteBackward();  box->done();                           // keys
//
// done() (the return key, "Done") ends editing and tells the delegate. At most one box
// has the keyboard; it loses it when closed, when another box opens, or on exit.
// While a box has the keyboard a text cursor blinks after its text (at the start while
// only the placeholder shows), so the player sees where typing goes.
#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    // Editing ended, by done() or close(), with whatever text is there (empty included).
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    // The return key was pressed (done()); called before editBoxEditingDidEnd.
    virtual void editBoxReturn(EditBox* box) {}
};

enum class KeyboardReturnType { Default, Done, Send, Search, Go };

class EditBox : public Node, public TouchHandler {
public:
    // Registers for taps at this priority (above dialog layers), swallowing.
    static constexpr int kTouchPriority = -258;
    // `background` may be null; it is stretched to the size.
    static EditBox* create(const Size& size, NineSliceSprite* background);
    ~EditBox() override;
    const char* getTypeName() const override { return "EditBox"; }

    static EditBox* getFocused();

    void setText(const std::string& text);  // cut to the maximum length
    const std::string& getText() const { return text_; }
    void setPlaceholder(const std::string& placeholder);
    const std::string& getPlaceholder() const { return placeholder_; }
    // Characters (not bytes); 0 or less means no limit.
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setFont(const std::string& fontName, float fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    // Not owned.
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    // Called after done(), with the text.
    void setDoneCallback(std::function<void(EditBox*)> callback) { doneCallback_ = std::move(callback); }

    // Takes the keyboard (editing begins).
    void open();
    // Gives the keyboard back (editing ends without the return key).
    void close();
    bool isEditing() const { return getFocused() == this; }

    // Keyboard input from the host; ignored unless this box has the keyboard.
    // Typed text beyond the maximum length is dropped character by character.
    void insertText(const std::string& utf8);
    void deleteBackward();
    void done();

    Label* getTextLabel() const { return label_; }
    // The blinking text cursor; shown only while editing (it blinks every kBlinkSeconds).
    static constexpr float kBlinkSeconds = 0.5f;
    Node* getCursor() const { return cursor_; }
    bool onTouchBegan(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;

protected:
    void enterEngine() override;
    void exitEngine() override;

private:
    EditBox(const Size& size, NineSliceSprite* background);
    void refreshLabel();
    void endEditing(bool returnKey);
    void showCursor(bool editing);

    NineSliceSprite* background_;
    Label* label_;
    Node* cursor_;
    std::string text_;
    std::string placeholder_;
    int maxLength_ = 0;
    Color3B fontColor_ = Color3B::white();
    Color3B placeholderColor_{160, 160, 160};
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    EditBoxDelegate* delegate_ = nullptr;
    std::function<void(EditBox*)> doneCallback_;
    bool registered_ = false;
};

}  // namespace engine
