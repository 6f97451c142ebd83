// Anchor source of the game library; the subsystems contribute their objects.
namespace gulchward {
int GameLibraryVersion() { return 1; }
}  // namespace gulchward
