// The inputs of the Ohm's law, power, motor full-load current, earthing conductor and busbar
// pages, with the values they open with: each page opens on a complete, valid example. A text
// stays as typed while a toggle hides its field; only a choice's own control changes it.
#pragma once

#include <array>
#include <string>

namespace korvane {

struct OhmsLawState {
  enum Mode { kDc = 0, kAc = 1 };
  // Per mode: DC voltage, current, resistance, power; AC voltage, current, apparent power, PF.
  using Texts = std::array<std::string, 4>;

  int mode = kDc;
  Texts dc{"12", "0.5", "", ""};
  Texts ac{"230", "5", "", "0.85"};

  // The texts of the shown mode; the other mode's are kept for when it returns.
  Texts& shown() { return mode == kAc ? ac : dc; }
  const Texts& shown() const { return mode == kAc ? ac : dc; }
};

struct PowerState {
  int phase = 0;  // 0 single phase, 1 three phase
  std::string voltage = "230";
  std::string current = "50";
  std::string powerFactor = "0.80";
};

struct MotorFlcState {
  int phase = 1;      // 0 single phase, 1 three phase
  int powerUnit = 0;  // 0 kW, 1 HP; the rated-power text is read in this unit
  std::string ratedPower = "15";
  std::string voltage = "400";
  std::string efficiency = "0.90";
  std::string powerFactor = "0.85";
};

struct EarthingConductorState {
  enum Method { kIec = 0, kNec = 1 };

  int method = kIec;
  std::string faultCurrent = "10";
  double faultCurrentUnit = 1000;  // amperes per unit of the text: 1000 kA, 1 A
  std::string disconnectionTime = "0.2";
  std::string iecMaterial = "Cu";  // "Cu", "Al" or "Steel"
  std::string insulation = "pvc";  // "pvc" or "xlpe"
  std::string location = "sep";    // "sep" or "bunch"
  std::string phaseCsa;            // optional
  std::string ocpdRating = "100";
  std::string necMaterial = "Cu";  // "Cu" or "Al"

  // Each method keeps its own material, so a choice under one leaves the other's as it was.
  std::string& material() { return method == kNec ? necMaterial : iecMaterial; }
  const std::string& material() const { return method == kNec ? necMaterial : iecMaterial; }
};

struct BusbarSizingState {
  int material = 0;      // 0 copper "Cu", 1 aluminium "Al"
  int installation = 0;  // 0 enclosed, 1 ventilated, 2 open air
  int barsInParallel = 1;
  int frequency = 50;  // 0 for DC
  std::string current = "1000";
  std::string currentDensity = "1.3";  // the density table's copper, enclosed value
};

}  // namespace korvane
