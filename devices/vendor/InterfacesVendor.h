#pragma once

// Installs our vendor libraries (DarumaFramework, InterfaceEpsonNF, MP2032)
// as the ones the receipt routines call (devices/InterfaceVendor.h). Nothing
// is opened or created by this: each library makes its printer on the first
// call that needs one. Repeated calls change nothing.
void instalarBibliotecasVendor();
