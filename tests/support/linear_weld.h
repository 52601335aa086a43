// The straightforward weld: every corner of a model group through the
// first-match linear search, in the group's triangle and corner order. The
// reference that a faster weld must match, and the baseline it is measured
// against.
#pragma once

#include "model/model_instance.h"

// The caller releases the group with ReleaseMeshGroup.
MeshGroup LinearWeld(const Model& model, const ModelGroup& source);
