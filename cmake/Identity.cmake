# The installer's name and version (the project's), and the product it carries, in one
# place: a generated header for the code and the Windows resource script.
set(INSTALLER_NAME "td_installer")
set(COMPANY_NAME "Tovin Drift, Inc.")
set(CARRIED_PRODUCT_NAME "Glass Tundra Lights")
set(CARRIED_PRODUCT_VERSION "1.0.12")

set(IDENTITY_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated/identity")
configure_file(identity/InstallerIdentity.h.in "${IDENTITY_INCLUDE_DIR}/InstallerIdentity.h" @ONLY)

set(WINDOWS_RESOURCE_SCRIPT_DIR "${CMAKE_BINARY_DIR}/generated/windows")
configure_file(app/windows/td_installer.rc.in "${WINDOWS_RESOURCE_SCRIPT_DIR}/${INSTALLER_NAME}.rc" @ONLY)
