/*
 * Fetches the cache's tunable here, so the template header needs no Gulchward include.
 */
#include "app/assets/ObjectCache.h"

#include "app/Gulchward.h"

int ObjectCacheSettings::CheckpointCount() { return Gulchward::RESOURCE_CACHE_CHECKPOINT_COUNT(); }
