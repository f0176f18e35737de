#pragma once
// Whether the CUPS server named by CUPS_SERVER answers, checked without waiting
// long: a socket file must exist, a host must accept a connection within a
// second. Without CUPS_SERVER the local default is used, which fails fast.
namespace pelagon {

bool CupsReachable();

}  // namespace pelagon
