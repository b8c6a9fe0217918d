#pragma once

#include "framework/display/Row.h"

namespace orv::display {

/// A row laid out along y: always vertical, whatever its parameters say.
class Column : public Row {
  ORV_CLASS(Column, Row)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::display
