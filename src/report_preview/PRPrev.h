#pragma once
// The report preview: preview launch, page image, preview control and the
// preview window.
#include "report_preview/pr_preview.h"
#include "report_preview/preview_image.h"
#include "report_preview/preview_interface.h"
#include "report_preview/standard_preview.h"
