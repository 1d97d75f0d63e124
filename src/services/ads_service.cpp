/*
 * A single process-wide object whose init task finishes without waiting.
 */
#include "services/ads_service.h"

namespace korvane {

AdsService& AdsService::instance() {
  static AdsService service;
  return service;
}

QCoro::Task<void> AdsService::init() { co_return; }

}  // namespace korvane
