// GEDCOM places (Springfield, Sangamon, Illinois, USA) as a KIN detail line and address
// lines: a US state or a country from the region table, a county ("Fairfax County",
// "Fayette Co."), and the other words as the detail.
#pragma once

#include <array>
#include <string_view>

#include "common/bounded_text.h"
#include "kinformat/kin_lines.h"

namespace kin::make {

struct Region {
  std::string_view name;
  std::string_view abbreviation;
};

// The 50 states (Kentucky as KT), five countries, and USA, which is only recognised so
// that it stays in the detail.
inline constexpr std::array<Region, 56> RegionTable = {{
    {"ALABAMA", "AL"},        {"ALASKA", "AK"},        {"ARIZONA", "AZ"},
    {"ARKANSAS", "AR"},       {"CALIFORNIA", "CA"},    {"COLORADO", "CO"},
    {"CONNECTICUT", "CT"},    {"DELAWARE", "DE"},      {"FLORIDA", "FL"},
    {"GEORGIA", "GA"},        {"HAWAII", "HI"},        {"IDAHO", "ID"},
    {"ILLINOIS", "IL"},       {"INDIANA", "IN"},       {"IOWA", "IA"},
    {"KANSAS", "KS"},         {"KENTUCKY", "KT"},      {"LOUISIANA", "LA"},
    {"MAINE", "ME"},          {"MARYLAND", "MD"},      {"MASSACHUSETTS", "MA"},
    {"MICHIGAN", "MI"},       {"MINNESOTA", "MN"},     {"MISSISSIPPI", "MS"},
    {"MISSOURI", "MO"},       {"MONTANA", "MT"},       {"NEBRASKA", "NE"},
    {"NEVADA", "NV"},         {"NEW HAMPSHIRE", "NH"}, {"NEW JERSEY", "NJ"},
    {"NEW MEXICO", "NM"},     {"NEW YORK", "NY"},      {"NORTH CAROLINA", "NC"},
    {"NORTH DAKOTA", "ND"},   {"OHIO", "OH"},          {"OKLAHOMA", "OK"},
    {"OREGON", "OR"},         {"PENNSYLVANIA", "PA"},  {"RHODE ISLAND", "RI"},
    {"SOUTH CAROLINA", "SC"}, {"SOUTH DAKOTA", "SD"},  {"TENNESSEE", "TN"},
    {"TEXAS", "TX"},          {"UTAH", "UT"},          {"VERMONT", "VT"},
    {"VIRGINIA", "VA"},       {"WASHINGTON", "WA"},    {"WEST VIRGINIA", "WV"},
    {"WISCONSIN", "WI"},      {"WYOMING", "WY"},       {"ENGLAND", "xx"},
    {"FRANCE", "xx"},         {"GERMANY", "xx"},       {"IRELAND", "xx"},
    {"SCOTLAND", "xx"},       {"USA", "xx"},
}};

// The longest county pair ("Fairfax County") taken into the county line.
inline constexpr std::size_t AddressWordLimit = 24;

struct PlaceLines {
  BoundedText<PlaceCapacity> detail;
  BoundedText<AddressCapacity> street;  // ADR1, never filled from a place
  BoundedText<AddressCapacity> city;    // ADR2, never filled from a place
  BoundedText<AddressCapacity> county;  // ADR3
  BoundedText<AddressCapacity> region;  // ADR4
};

PlaceLines ConvertPlace(std::string_view value);
// The current PLAC line as DETL, ADR1 to ADR4 lines; empty fields give no line.
void WritePlaceLines();

}  // namespace kin::make
