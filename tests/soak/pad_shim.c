/* A game controller for the soak, made without hardware and without anything in the game: loaded
 * into the game by LD_PRELOAD, it lets SDL_Init run and then attaches SDL's virtual game
 * controller, which the game finds as it finds any controller. A thread reads lines from the named
 * pipe in $GULCH_SOAK_PAD and sets the controller's buttons and axes from them:
 *   button NAME 0|1      NAME as SDL spells it: a, b, x, y, back, start, dpup, leftshoulder, ...
 *   axis NAME VALUE      leftx, lefty, rightx, righty, lefttrigger, righttrigger; VALUE -1 .. 1
 * The soak's driver (tests/Soak.sh) writes them from its own seed, so what the controller presses
 * is chosen where the keys and the pointer are, and it is kept inside the game the same way.
 * Built only by scripts/soak; it links nothing of SDL, using the game's own copy. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static SDL_Joystick* pad;
/* Held while a line is applied, and by SDL_Quit while it takes the controller away. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static void* drive(void* fifo) {
  FILE* in = fopen((const char*)fifo, "r");
  if (!in) {
    fprintf(stderr, "soak pad: cannot read %s\n", (const char*)fifo);
    return NULL;
  }
  char line[128], kind[16], name[32];
  double value;
  while (fgets(line, sizeof line, in)) {
    if (sscanf(line, "%15s %31s %lf", kind, name, &value) != 3) continue;
    pthread_mutex_lock(&lock);
    if (!pad) {
      pthread_mutex_unlock(&lock);
      break;
    }
    if (strcmp(kind, "button") == 0) {
      SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name);
      if (b != SDL_CONTROLLER_BUTTON_INVALID) SDL_JoystickSetVirtualButton(pad, b, value != 0 ? 1 : 0);
    } else if (strcmp(kind, "axis") == 0) {
      SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name);
      if (value > 1) value = 1;
      if (value < -1) value = -1;
      if (a != SDL_CONTROLLER_AXIS_INVALID) SDL_JoystickSetVirtualAxis(pad, a, (Sint16)(value * 32767));
    }
    pthread_mutex_unlock(&lock);
  }
  fclose(in);
  return NULL;
}

int SDL_Init(Uint32 flags) {
  int (*real)(Uint32) = (int (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Init");
  if (!real) return -1;
  int status = real(flags);
  const char* fifo = getenv("GULCH_SOAK_PAD");
  if (status != 0 || pad || !fifo || !*fifo || !(flags & SDL_INIT_GAMECONTROLLER)) return status;
  pthread_mutex_lock(&lock);
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  pad = index >= 0 ? SDL_JoystickOpen(index) : NULL;
  pthread_mutex_unlock(&lock);
  if (!pad) {
    fprintf(stderr, "soak pad: no virtual controller: %s\n", SDL_GetError());
    return status;
  }
  pthread_t thread;
  if (pthread_create(&thread, NULL, drive, (void*)fifo) == 0) pthread_detach(thread);
  return status;
}

/* The controller goes before SDL does, so the thread never touches it after. */
void SDL_Quit(void) {
  void (*real)(void) = (void (*)(void))dlsym(RTLD_NEXT, "SDL_Quit");
  pthread_mutex_lock(&lock);
  if (pad) SDL_JoystickClose(pad);
  pad = NULL;
  pthread_mutex_unlock(&lock);
  if (real) real();
}
