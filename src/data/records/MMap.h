#pragma once
// A travel-map definition read from a bucket named after the map: backgrounds (tiled for a
// scrolling map), the area loaded under the map while travelling, the map's locations (nodes),
// obstacles that travel paths avoid, and background replacements that hold under a condition.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MMap {
 public:
  struct Node {
    std::string id;
    int32_t x = 0;
    int32_t y = 0;
    std::optional<std::string> waaid;  // the area of this location
    std::optional<std::string> icon;   // icon sprite name
    std::optional<std::string> text;   // the label
    std::optional<std::string> region;
    bool isMovable = false;

    static const Node Nil;
  };

  struct Obstacle {
    int32_t xMin = 0;
    int32_t yMin = 0;
    int32_t xMax = 0;
    int32_t yMax = 0;
  };

  struct BackgroundReplacement {
    std::string spriteOrig;
    std::string expr;  // a condition of the expression language
    std::string spriteReplace;
  };

  std::vector<BackgroundReplacement> m_aryBgrep;
  std::string id;
  std::string background;
  std::vector<Node> nodes;
  bool isScrolling = false;
  int32_t width = 1;
  int32_t height = 1;
  std::string waaidTravel;
  std::vector<Obstacle> obstacles;

  static inline int32_t s_loadCountLast = -1;
  static inline std::optional<std::vector<std::shared_ptr<MMap>>> s_aryMap;

  MMap() = default;
  // Builds the map from the lines of its bucket.
  MMap(std::string id, const std::vector<std::string>& lines);

  // The map built from the bucket with that id, kept until the data are reloaded; none without
  // such a bucket.
  static std::shared_ptr<MMap> MapFind(const std::string& id);

  // The background sprite of tile i (from 0; sprite names count from 1), after replacements.
  std::string StrBackground(int i) const;
  // The id of the first node whose area is waaid, or none.
  std::optional<std::string> NodeIdFromWaaid(const std::string& waaid) const;
  // The first node with that id, or Node::Nil.
  const Node& NodeForLocation(const std::string& nodeId) const;

  static void Reset();

 private:
  void ReadLine(const std::string& line);
};
