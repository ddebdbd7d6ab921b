#pragma once
// o_ShareImage: the share picture shown on the game-over screen as a small
// swaying framed card; holding a pointer on it opens the share panel. The
// card owns the sprite made from the picture and deletes it when it goes.

class CInstance;

namespace share_card {

// The card's picture while the card that made it still holds it, else
// -4: a panel whose card has gone draws no picture.
double LivePicture(CInstance* self, CInstance* other, double sprite);

}  // namespace share_card

// Makes the card's sprite from the stored share picture; without one the
// card shows its own sprite only and opens no panel.
void kwl_Object_o_ShareImage_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareImage_Destroy_0(CInstance* self, CInstance* other);
// Sways on real time, frozen while a panel or a room change exists.
void kwl_Object_o_ShareImage_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareImage_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ShareImage_PreCreate_0(CInstance* self, CInstance* other);
