////////////////////////////////
// ferrowave Resource Header//
////////////////////////////////
class KxByteBuffer;
// Appends the store text to cBuffer in lines of at most 78 characters. When the text is long, the
// call runs on through the chained xgf_buildResources_N functions of the further generated source
// files.
extern void xgf_buildResources(KxByteBuffer &cBuffer);


// String resources
#define IDS_PANEL_TITLE                                  1
// Each row is written by writeTable with the format "#define %-40s %9u": the name padded to 40
// characters, then the id right-aligned in nine. Rows follow the store's string table, which is
// sorted by id, so ids ascend. A missing number is an id that has no string resource in the store.
// Every name carries the IDS_ prefix that KxStringResource puts in front of its display name.
#define IDS_OK                                           3
#define IDS_ABOUT_TAB                                    7
#define IDS_USB_TAB                                      8
#define IDS_DEVICE_LABEL                                 9
#define IDS_CHANNELS_LABEL                              10
#define IDS_INPUT                                       11
#define IDS_OUTPUT                                      12
#define IDS_RATE_32000                                  14
#define IDS_RATE_44100                                  15
#define IDS_RATE_48000                                  16
#define IDS_RATE_88200                                  17
#define IDS_RATE_96000                                  18
#define IDS_WIDTH_16                                    19
#define IDS_WIDTH_20                                    20
#define IDS_WIDTH_24                                    21
#define IDS_WIDTH_32                                    22
#define IDS_SAMPLE_RATE_GROUP                           23
#define IDS_RESOLUTION_GROUP                            24
#define IDS_ASIO_TAB                                    26
#define IDS_DITHERING                                   28
#define IDS_LATENCY_GROUP                               29
#define IDS_OUTPUT_LATENCY                              30
#define IDS_INPUT_LATENCY                               31
#define IDS_ORIN_TAB                                    48
#define IDS_ANALOG_INPUT_GROUP                          49
#define IDS_SOURCE_ANALOG                               50
#define IDS_SOURCE_DIGITAL                              51
#define IDS_DIGITAL_INPUT_GROUP                         52
#define IDS_DIGITAL_COAXIAL                             53
#define IDS_DIGITAL_OPTICAL                             54
#define IDS_CLOCK_GROUP                                 55
#define IDS_CLOCK_INTERNAL                              56
#define IDS_CLOCK_EXTERNAL                              57
#define IDS_RATE_AUTO                                   58
#define IDS_GANG                                        59
#define IDS_ANALOG_MIX_GROUP                            60
#define IDS_SOURCE_PLAYBACK                             61
#define IDS_DIGITAL_MIX_GROUP                           62
#define IDS_OUTPUT_MIX_GROUP                            63
#define IDS_OUTPUT_MIX_DIRECT                           64
#define IDS_OUTPUT_MIX_MIXED                            65
#define IDS_DIGITAL_FORMAT_GROUP                        66
#define IDS_FORMAT_CONSUMER                             67
#define IDS_FORMAT_PROFESSIONAL                         68
#define IDS_PYXIS_TAB                                   69
#define IDS_INPUT_SOURCE                                70
// This is the highest string id. loadTable moves the store's shared nextId above the highest id it
// reads, so once strings are loaded the counter stands at 72, the id the header bitmap below has.
#define IDS_MUTE                                        71
// END of String resources


// Bitmap resources
#define IDB_HEADER                                      72
// END of Bitmap resources

////////////////////////////////
// END of Resource Header     //
////////////////////////////////
