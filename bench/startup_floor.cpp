// The floor for start-up: what any program on the same two libraries the game always needs pays to
// start, linked to SDL2 and Box2D alone. It starts SDL's video headless, makes a world, steps it once
// and exits.
#include <SDL.h>
#include <box2d/box2d.h>

int main(int, char**) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef body;
    body.type = b2_dynamicBody;
    world.CreateBody(&body);
    world.Step(1.0f / 60.0f, 8, 3);
    SDL_Quit();
    return 0;
}
