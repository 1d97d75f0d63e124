// The "Parameters" section of the properties panel: which group of rows a component type gets,
// decided by one ordered table of tests on the type id (the first that holds wins).
#pragma once

#include <string_view>

namespace korvane {

enum class ParamGroup {
  breakers,
  fuses,
  rcds,
  mccbs,
  supply3ph,
  supply1ph,
  battery,
  generator,
  transferSwitches,
  contactors,
  relays,
  overloadRelay,
  ovuvRelay,
  phaseFailRelay,
  motors,
  lamps,
  pilotLamps,
  ammeter,
  voltmeter,
  energyMeters,
  timers,
  vfd,
  dcChopper,
  transformers,
  positionSwitches,
  flStarter,
  heatingAir,
  towerLights,
  buzzerStarter,
  solenoids,
  sockets,
  psu,
  terminals,
  rosette,
  panelEmpty,
  ballast,
  levelFloat,
  pressure,
  floatless,
  tempCtrl,
  safetyCurtain,
  proxPhoto,
  plcScreen,
  rotary,
  thermostat,
  fromProperties
};

ParamGroup paramGroupOf(std::string_view typeId);

}  // namespace korvane
