// The null descriptor that ends the exe's table of delay-import descriptors.
// dlltool's delay-import libraries put each DLL's descriptor in section
// .text$2, and GNU ld lays the .text$* sections out sorted by name, so the
// descriptors of every delay-loaded DLL lie side by side and this, in
// .text$2z, comes right after the last of them (both are 16-byte aligned and
// a descriptor is 32 bytes). Readers of the delay-import directory (dumpbin,
// pefile, llvm-readobj) and MinGW's own __HrLoadAllImportsForDll and
// __FUnloadDelayLoadedDLL2 walk the table up to a descriptor of zeros.
// tools/pe_image.py delay-directory checks the layout after the link.
extern "C" __attribute__((used, section(".text$2z"), aligned(16)))
const unsigned int quendril_delay_import_end[8] = {};
