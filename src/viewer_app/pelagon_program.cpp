#include "viewer_app/pelagon_program.h"

#include <exception>

#include "platform/app/application.h"
#include "report_printer/export_filters.h"
#include "viewer_app/UnPelagon.h"

namespace pelagon {

int Pelagon(int argc, char** argv) {
    InitPrinterUnit();
    Application().Initialize(argc, argv);
    int status = 0;
    try {
        Form1 = Application().CreateForm<TForm1>();
        Application().Run();
    } catch (const std::exception& error) {
        // Only the making of the main form can get here: handlers report
        // their own errors inside the loop.
        Application().HandleException(error);
        status = 1;
    }
    // The units end in reverse order: the printer unit, then the forms.
    FinalizePrinterUnit();
    Application().Shutdown();
    Form1 = nullptr;
    return status;
}

}  // namespace pelagon
