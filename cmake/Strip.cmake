# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install --strip and the package strip the programs and libraries
# as Debian's own tools do: the symbols and the compiler's .comment notes go.
# The wrapper holds the real strip of the cache, so a new configure run
# finds it again.
if(CMAKE_STRIP)
  set(koru_strip_wrapper ${CMAKE_BINARY_DIR}/koru-strip)
  file(CONFIGURE OUTPUT ${koru_strip_wrapper}
       CONTENT "#!/bin/sh\nexec '${CMAKE_STRIP}' --remove-section=.comment --remove-section=.note \"$@\"\n")
  file(CHMOD ${koru_strip_wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_STRIP ${koru_strip_wrapper})
endif()
