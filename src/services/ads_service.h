// Starts the advertising network on mobile systems; on this desktop system no ads run and init
// completes at once.
#pragma once

#include <QCoro/QCoroTask>

namespace korvane {

class AdsService {
 public:
  static AdsService& instance();

  QCoro::Task<void> init();

 private:
  AdsService() = default;
};

}  // namespace korvane
