#include "codegen/OutputForm.h"

#include "codegen/GPrint.h"

namespace tamrilo {

std::vector<std::string> basicLines(const ImageStore& store, const OutputForm& form) {
    return gprintLines(store, form.fullWidth);
}

}  // namespace tamrilo
