#pragma once
#include "core/DOMPessoa.h"

// A maker: a person registered as supplier with the maker flag.
class TFabricante : public TPessoa {};
