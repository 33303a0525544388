# Copies the run-time folders of resources/ beside the executables (build time).
if(EXISTS "${SOURCE}")
  file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
endif()
