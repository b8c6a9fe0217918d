/*
 * Asks each type of the model layer for its class information, which enters it in the runtime
 * registry; this has to happen before any of them is created by path.
 */
#include "framework/mvscore/Package.h"

#include "framework/mvscore/CRUD.h"
#include "framework/mvscore/Model.h"
#include "framework/mvscore/ModelRef.h"
#include "framework/mvscore/ModelRequest.h"
#include "framework/mvscore/Models.h"
#include "framework/mvscore/Service.h"
#include "framework/mvscore/View.h"
#include "framework/mvscore/Views.h"

namespace orv::mvscore {

void registerPackage() {
  CRUD::info();
  ModelRef::staticClass();
  ModelRequest::staticClass();
  Service::staticClass();
  Models::staticClass();
  Model::staticClass();
  View::staticClass();
  Views::staticClass();
}

}  // namespace orv::mvscore
