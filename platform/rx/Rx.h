// SPDX-License-Identifier: MIT
#pragma once

// Everything of the reactive streams in one include: the stream and its
// operators, subjects, sharing, the combining and the starting streams, and
// the per-frame stream.

#include "platform/rx/ConnectableObservable.h"
#include "platform/rx/Merge.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Observer.h"
#include "platform/rx/Sources.h"
#include "platform/rx/Subject.h"
#include "platform/rx/UpdateTicker.h"
#include "platform/rx/Zip.h"
