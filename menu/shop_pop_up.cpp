// Pop-up texts of the shop.
#include "menu/shop_pop_up.h"

#include <string>

#include "engine/core/node.h"
#include "engine/i18n/translation.h"
#include "engine/ui/text.h"

namespace railslide {

// Sets text, number and accept button together for all three kinds of message, so nothing from an
// earlier one stays visible. The setters pass untranslated text, which is looked up here.
void ShopPopUp::Fill(const char* message, int32_t amount, bool offerAccept) {
  if (messageText) messageText->text = engine::Tr(message);
  if (priceText) priceText->text = std::to_string(amount);
  if (acceptButton) acceptButton->SetActive(offerAccept);
}

void ShopPopUp::SetShopPopUpBuy(int32_t price) {
  Fill(offerText ? offerText : engine::TrNoop("Get that bike for:"), price, true);
}

void ShopPopUp::SetShopPopUpNotEnoughMoney(int32_t price) {
  Fill(engine::TrNoop("Not enough stars!"), price, false);
}

void ShopPopUp::SetShopPopUpRecieved(int32_t recievedStarsAmount) {
  Fill(engine::TrNoop("You have recieved:"), recievedStarsAmount, false);
}

void ShopPopUp::ClosePopUp() {
  // Only hides the component's own node; the texts stay until the next fill.
  node().SetActive(false);
}

}  // namespace railslide
