#pragma once
// The device's back key goes to the host ("keybackclicked"), which decides what to
// do; the menu key does nothing. One instance is registered at start-up and kept by
// the keypad dispatcher for the life of the process.
#include "engine/core/Ref.h"
#include "engine/scene/KeypadDispatcher.h"

class MyKeypadDelegate : public engine::Ref, public engine::KeypadDelegate {
public:
    static MyKeypadDelegate* create();

    void keyBackClicked() override;
    void keyMenuClicked() override {}
};
