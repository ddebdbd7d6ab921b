#pragma once
// The level map of the built game: room `levelselect` entered through the
// real start-up at fixed steps of 1/60 s, built by its own creation code
// from the save data the test sets. The opening transition is taken away
// (the map waits for it before it takes input or reveals a level), and the
// game left unpaused.

#include <SDL.h>

#include "tests/game/common/PlayingGame.h"

namespace screens_test {

class LevelMapGame : public game_test::PlayingGame {
protected:
    void SetUp() override;

    // The save's progress fields the map is built from.
    void Progress(double levelProgress, double unlockedLevels, double lastPlayedLevel);
    // Enters the map (or another room) as its creation code builds it.
    void Enter(int room = rm::levelselect);
    void Steps(int count);
    // Holds the key for one step and lets it go in the next.
    void Press(SDL_Keycode key);
    // The pointer at room point (x, y) (the view stands at the room's
    // corner, one pixel a pixel), with the left button going down or up, or
    // only moving; the next step reads it.
    static void MouseDown(double x, double y);
    static void MouseUp(double x, double y);
    static void MouseMove(double x, double y);

    static CInstance* Selector() { return First(obj::o_LevelSelector); }
    static CInstance* Walker() { return First(obj::o_LevelSelectChar); }
    static CInstance* Highlight() { return First(obj::o_LevelButtonHighlight); }
    static CInstance* Button(int level);
    static CInstance* Save() { return First(obj::o_SaveData); }
    static int Count(int object);
    static void DestroyAll(int object);
    static double X(CInstance* instance);
    static double Y(CInstance* instance);
    static double Sprite(CInstance* instance);
    // The centre of a level's button as the game answers it.
    static double CentreX(int level);
    static double CentreY(int level);
    // The sprite the room layer "Background" shows.
    static double Backdrop();
    static int Asset(const char* name);
};

}  // namespace screens_test
