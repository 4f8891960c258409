/*
 * Hands pairpixMain to runHosted, adding createSdlBackend when PAIRPIX_HAVE_SDL is defined.
 */
#include "platform/host.h"
#include "shell/startup.h"

#ifdef PAIRPIX_HAVE_SDL
int main(int argc, char** argv) { return runHosted(argc, argv, pairpixMain, createSdlBackend); }
#else
int main(int argc, char** argv) { return runHosted(argc, argv, pairpixMain); }
#endif
