// The straightforward weld: every corner of a model group through the
// first-match linear search, in the group's triangle and corner order. The
// oracle that the module's weld must match, and the baseline it is measured
// against. Written apart from the module's weld on purpose.
#pragma once

#include "model/model_instance.h"

// Index of the first vertex of the group equal to the arguments (floats
// compared as values, so 0.0 equals −0.0), appending a new one when none is.
// WELD_FAILED when the group is full or its array cannot grow.
uint16_t WeldVertex(MeshGroup& group, const Vector3& position, const Vector3& normal, float u, float v,
                    int8_t jointIndex);

// The group frees its arrays itself.
MeshGroup LinearWeld(const Model& model, const ModelGroup& source);
