#pragma once

namespace orv::services {

/// Registers every class of the services package ("services.Storage") for creation by path.
/// Safe to call more than once.
void registerPackage();

}  // namespace orv::services
