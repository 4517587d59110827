// The shop's pop-up window: a message, a price and an accept button.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace railslide {

class ShopPopUp : public engine::Component {
 public:
  engine::Text* messageText = nullptr;
  engine::Text* priceText = nullptr;
  engine::Node* acceptButton = nullptr;
  // What SetShopPopUpBuy says: the shop sets it for the vehicle on offer.
  const char* offerText = "Get that bike for:";

  void SetShopPopUpBuy(int32_t price);
  void SetShopPopUpNotEnoughMoney(int32_t price);
  void SetShopPopUpRecieved(int32_t recievedStarsAmount);
  // Hides the window; its close button, and the accept button after buying.
  void ClosePopUp();

 private:
  void Fill(const char* message, int32_t amount, bool offerAccept);
};

}  // namespace railslide
