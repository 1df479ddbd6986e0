# Links with lld when it is installed (Debian package `lld`, which
# scripts/setup.sh installs): it links the programs and libraries several
# times faster than the default linker and writes the same RUNPATH. Without
# it, or with -DMORVANE_FAST_LINKER=OFF, the compiler's default linker links.
include(CheckLinkerFlag)

option(MORVANE_FAST_LINKER "Link with lld when it is installed" ON)
if(MORVANE_FAST_LINKER)
  check_linker_flag(CXX "-fuse-ld=lld" MORVANE_HAVE_LLD)
  if(MORVANE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
