/*
 * Forwards a back-key press to the host as a message and keeps no state.
 */
#include "Classes/core/MyKeypadDelegate.h"

#include "bridge/StoreController.h"

MyKeypadDelegate* MyKeypadDelegate::create() {
    return engine::makeAutoreleased<MyKeypadDelegate>();
}

void MyKeypadDelegate::keyBackClicked() {
    StoreController::easyJavaCall("keybackclicked");
}
