#pragma once
// The desktop's sandbox store: no money changes hands, but a purchase goes through the
// same steps as on a phone. "buyCurrencyPack" asks the player to confirm the product
// and its price in a native message box; a confirmed purchase is reported back to the
// game as "marketPurchase" with the identifier (on the main thread, after the call
// returns), a cancelled one reports nothing. Headless there is no box: the --store
// option decides (confirm or cancel; cancel when not given, so no script buys by
// accident).
//
// DesktopHost forwards "storeOpening" to storeOpening() and "buyCurrencyPack" to
// buyCurrencyPack(productId).
#include <functional>
#include <string>

namespace host {

class DesktopStore {
public:
    enum class Decision { Ask, Confirm, Cancel };

    // Ask shows the box (a window); Confirm or Cancel answer without asking (headless).
    explicit DesktopStore(Decision decision = Decision::Cancel);

    // The --store option: "confirm" or "cancel"; false for anything else.
    [[nodiscard]] static bool parseDecision(const std::string& text, Decision& out);

    void storeOpening();
    void buyCurrencyPack(const std::string& productId);

    // Asks the player; true means buy. The default is the SDL message box over the
    // window that has the keyboard. Tests put their own answer here.
    using Question = std::function<bool(const std::string& title, const std::string& message)>;
    void setQuestion(Question ask) { ask_ = std::move(ask); }

    // The text of the confirmation: the product's name and the price shown in the shop.
    static std::string describe(const std::string& productId);

private:
    bool confirmed(const std::string& productId);
    static bool askWithMessageBox(const std::string& title, const std::string& message);

    Decision decision_;
    Question ask_;
};

}  // namespace host
