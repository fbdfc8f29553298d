#pragma once
// Shop families and pack indexes. An index of 6 means "no pack of this family".
enum BuyType : int { BuyTypeCoins = 0, BuyTypeGems = 1 };
enum BuyCoinsType : int { BuyCoins0 = 0, BuyCoins1, BuyCoins2, BuyCoins3, BuyCoins4, BuyCoins5, BuyCoinsNone };
enum BuyGemsType : int { BuyGems0 = 0, BuyGems1, BuyGems2, BuyGems3, BuyGems4, BuyGems5, BuyGemsNone };
